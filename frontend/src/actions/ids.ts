// The ids of the actions the frame registers. The keyboard bindings use the
// same ids where they trigger the same thing ("app.preferences",
// "app.commandPalette", "panel.pinRight").
export const ACTION = {
  about: 'app.about',
  checkForUpdates: 'app.checkForUpdates',
  openPreferences: 'app.preferences',
  toggleCommandPalette: 'app.commandPalette',
  toggleLeftSidebar: 'view.toggleLeftSidebar',
  toggleRightSidebar: 'view.toggleRightSidebar',
  toggleLeftDock: 'view.toggleLeftDock',
  toggleRightPanelPin: 'panel.pinRight',
  toggleTopMenuPin: 'view.toggleTopMenuPin',
} as const;
export type FrameActionId = (typeof ACTION)[keyof typeof ACTION];
