// The keyboard controller: one key-down listener on the document that maps
// key presses to command ids through the user's bindings and runs them from
// the shared action registry, where the key may act (see keyReach).
import { CULLING_ACTION } from '../../../actions/ids';
import { runAction } from '../../../actions/registry';
import { commandFor } from '../../../lib/keyMatch';
import type { ShortcutBinding } from '../../../queries/shortcuts';
import type { CullingView, Workflow } from '../../../stores/ui';
import { isTextField, keyMayAct, overlayOpen } from './keyReach';

export interface KeyboardDeps {
  /** The bindings in force (the loaded ones, else the defaults). */
  bindings: () => readonly ShortcutBinding[];
  detailViewOpen: () => boolean;
  /** The workflow that fills the window. */
  workflow: () => Workflow;
  /** How the culling screen shows its photos; the loupe when not given. */
  cullingView?: () => CullingView;
  /** Whether a dialog, popover or menu is open; the page's own by default. */
  overlay?: () => boolean;
  run?: (id: string) => unknown;
}

/** Handles one key press; returns the command id it acted on, or null. */
export function handleKeyDown(event: KeyboardEvent, deps: KeyboardDeps): string | null {
  const run = deps.run ?? runAction;
  const command = commandFor(deps.bindings(), event);
  if (command === null) return null;
  const typing = isTextField(document.activeElement);
  const view = deps.cullingView?.() ?? 'loupe';
  if (command === CULLING_ACTION.exitDetail) {
    // The detail view covers everything, the compare view the loupe: Escape
    // leaves them unless a field or a dialog above takes the key.
    if (!(deps.detailViewOpen() || view === 'compare') || typing || (deps.overlay ?? overlayOpen)()) return null;
    event.preventDefault();
    void run(command);
    return command;
  }
  if (!keyMayAct(command, { workflow: deps.workflow(), view, overlay: (deps.overlay ?? overlayOpen)(), typing })) return null;
  event.preventDefault();
  void run(command);
  return command;
}

/** Starts listening on the document; returns the function that stops it. */
export function startKeyboardController(deps: KeyboardDeps): () => void {
  const listener = (event: KeyboardEvent) => {
    handleKeyDown(event, deps);
  };
  document.addEventListener('keydown', listener);
  return () => document.removeEventListener('keydown', listener);
}
