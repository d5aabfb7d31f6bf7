// Where a key binding acts: the palette and preferences keys everywhere,
// even while typing; the app's own keys (the keyboard sheet) in any view
// but not while typing or over a dialog or menu; every other key (rating,
// stepping, filters, panels) only on the culling screen with nothing over
// it and no text field in use; the compare view's own keys (Tab among
// them) only there, so that elsewhere they keep their usual meaning.
import { ACTION, COMPARE_ACTION } from '../../../actions/ids';
import type { CullingView, Workflow } from '../../../stores/ui';

export type KeyReach = 'always' | 'app' | 'culling' | 'compare';

const ALWAYS = new Set<string>([ACTION.toggleCommandPalette, ACTION.openPreferences]);
const APP = new Set<string>([ACTION.shortcutSheet]);
const COMPARE = new Set<string>(Object.values(COMPARE_ACTION).filter((id) => id !== COMPARE_ACTION.toggle));

/** Where the keys of `command` act. */
export function keyReach(command: string): KeyReach {
  if (ALWAYS.has(command)) return 'always';
  if (APP.has(command)) return 'app';
  if (COMPARE.has(command)) return 'compare';
  return 'culling';
}

/** What is on screen when a key is pressed. */
export interface KeyContext {
  workflow: Workflow;
  /** How the culling screen shows its photos; the loupe when not given. */
  view?: CullingView;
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
  if (reach === 'app') return true;
  return context.workflow === 'quick-select' && (reach === 'culling' || context.view === 'compare');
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
