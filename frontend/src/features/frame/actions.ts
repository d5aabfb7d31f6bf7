// The actions of the app's frame, shared by the native menu, the
// keyboard controller and the command palette.
import { ACTION } from '../../actions/ids';
import { registerAction, type Action } from '../../actions/registry';
import { services } from '../../bridge';
import { useUiStore } from '../../stores/ui';
import { showAbout } from './about';
import { checkForUpdatesFromMenu } from './updates';

const ui = () => useUiStore.getState();

/** The frame's actions by id. */
export const FRAME_ACTIONS: Action[] = [
  { id: ACTION.about, run: () => showAbout(services()) },
  { id: ACTION.checkForUpdates, run: () => checkForUpdatesFromMenu(services()) },
  { id: ACTION.openPreferences, run: () => ui().setPreferencesOpen(true) },
  { id: ACTION.toggleCommandPalette, run: () => ui().toggleCommandPalette() },
  { id: ACTION.toggleLeftDock, run: () => ui().toggleLeftDock() },
  { id: ACTION.toggleRightPanelPin, run: () => ui().toggleRightPanelPin() },
  { id: ACTION.toggleTopMenuPin, run: () => ui().toggleTopMenuPin() },
  { id: ACTION.shortcutSheet, run: () => ui().setShortcutSheetOpen(true) },
  // Closing the window writes what is still queued first.
  { id: ACTION.quit, run: () => services().window.close() },
];

/** Registers the frame's actions; returns the function that removes them. */
export function registerFrameActions(): () => void {
  const removers = FRAME_ACTIONS.map(registerAction);
  return () => removers.forEach((remove) => remove());
}
