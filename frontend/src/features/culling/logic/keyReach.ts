// Where a key binding acts: the palette and preferences keys everywhere,
// even while typing; the app's own keys (the keyboard sheet) in any view
// but not while typing or over a dialog or menu; every other key (rating,
// stepping, filters, panels) only on the culling screen with nothing over
// it and no text field in use.
import { ACTION } from '../../../actions/ids';
import type { Workflow } from '../../../stores/ui';

export type KeyReach = 'always' | 'app' | 'culling';

const ALWAYS = new Set<string>([ACTION.toggleCommandPalette, ACTION.openPreferences]);
const APP = new Set<string>([ACTION.shortcutSheet]);

/** Where the keys of `command` act. */
export function keyReach(command: string): KeyReach {
  if (ALWAYS.has(command)) return 'always';
  if (APP.has(command)) return 'app';
  return 'culling';
}

/** What is on screen when a key is pressed. */
export interface KeyContext {
  workflow: Workflow;
  /** A dialog, popover or menu is open (the palette and the preferences among them). */
  overlay: boolean;
  /** The focus is in a text input, text area, select box or editable element. */
  typing: boolean;
}

/** Whether a key of `command` may act in `context`. */
export function keyMayAct(command: string, context: KeyContext): boolean {
  const reach = keyReach(command);
  if (reach === 'always') return true;
  if (context.typing || context.overlay) return false;
  return reach === 'app' || context.workflow === 'quick-select';
}

/** True while typing: the focus is in a text input, text area, select box or editable element. */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return true;
  return element.getAttribute('contenteditable') === 'true';
}

/** What the page draws as a dialog, a popover or a menu (modal or not). */
const OVERLAY = '[role="dialog"], [role="alertdialog"], [role="menu"]';

/** True when `root` shows a dialog, popover or menu. */
export function overlayOpen(root: ParentNode = document): boolean {
  return root.querySelector(OVERLAY) !== null;
}

/** True when a view's own keys may act: no text field in use, no dialog, popover or menu open, and the detail view closed. */
export function viewKeysFree(detailViewOpen: boolean): boolean {
  return !detailViewOpen && !isTextField(document.activeElement) && !overlayOpen();
}
