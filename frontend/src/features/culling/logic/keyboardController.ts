// The keyboard controller: one key-down listener on the document that maps
// key presses to command ids through the user's bindings and runs them from
// the shared action registry.
import { runAction } from '../../../actions/registry';
import type { ShortcutBinding } from '../../../queries/shortcuts';
import { commandFor, isTextField } from './keyMatch';

export interface KeyboardDeps {
  /** The bindings in force (the loaded ones, else the defaults). */
  bindings: () => readonly ShortcutBinding[];
  detailViewOpen: () => boolean;
  run?: (id: string) => unknown;
}

/** These work even while typing in a text field. */
const ALWAYS = new Set(['app.commandPalette', 'app.preferences']);

/** Handles one key press; returns the command id it acted on, or null. */
export function handleKeyDown(event: KeyboardEvent, deps: KeyboardDeps): string | null {
  const run = deps.run ?? runAction;
  const command = commandFor(deps.bindings(), event);
  if (command === null) return null;
  if (ALWAYS.has(command)) {
    event.preventDefault();
    void run(command);
    return command;
  }
  if (command === 'view.exitDetail') {
    if (!deps.detailViewOpen()) return null;
    event.preventDefault();
    void run(command);
    return command;
  }
  if (isTextField(document.activeElement)) return null;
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
