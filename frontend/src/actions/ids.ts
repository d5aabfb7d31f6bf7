// The ids of the actions. The keyboard bindings use the same ids where they
// trigger the same thing ("app.preferences", "app.commandPalette",
// "panel.pinRight", the culling commands).
export const ACTION = {
  about: 'app.about',
  checkForUpdates: 'app.checkForUpdates',
  openPreferences: 'app.preferences',
  toggleCommandPalette: 'app.commandPalette',
  toggleLeftDock: 'view.toggleLeftDock',
  toggleRightPanelPin: 'panel.pinRight',
  toggleTopMenuPin: 'view.toggleTopMenuPin',
  shortcutSheet: 'app.shortcutSheet',
  quit: 'app.quit',
} as const;
export type FrameActionId = (typeof ACTION)[keyof typeof ACTION];

/** The culling workflow's actions. */
export const CULLING_ACTION = {
  next: 'nav.next',
  prev: 'nav.prev',
  first: 'nav.first',
  last: 'nav.last',
  pageNext: 'nav.pageNext',
  pagePrev: 'nav.pagePrev',
  folderNext: 'nav.folderNext',
  folderPrev: 'nav.folderPrev',
  keep: 'rating.keep',
  maybe: 'rating.maybe',
  reject: 'rating.reject',
  clear: 'rating.clear',
  stars0: 'rating.stars0',
  stars1: 'rating.stars1',
  stars2: 'rating.stars2',
  stars3: 'rating.stars3',
  stars4: 'rating.stars4',
  stars5: 'rating.stars5',
  labelRed: 'label.red',
  labelYellow: 'label.yellow',
  labelGreen: 'label.green',
  labelBlue: 'label.blue',
  labelPurple: 'label.purple',
  labelNone: 'label.none',
  undo: 'rating.undo',
  redo: 'rating.redo',
  filterAll: 'filter.all',
  filterKeep: 'filter.keep',
  filterMaybe: 'filter.maybe',
  filterReject: 'filter.reject',
  filterUnrated: 'filter.unrated',
  filterClient: 'filter.clientSelected',
  starsAny: 'filter.starsAny',
  starsAtLeast1: 'filter.starsAtLeast1',
  starsAtLeast2: 'filter.starsAtLeast2',
  starsAtLeast3: 'filter.starsAtLeast3',
  starsAtLeast4: 'filter.starsAtLeast4',
  starsAtLeast5: 'filter.starsAtLeast5',
  starsExactly1: 'filter.starsExactly1',
  starsExactly2: 'filter.starsExactly2',
  starsExactly3: 'filter.starsExactly3',
  starsExactly4: 'filter.starsExactly4',
  starsExactly5: 'filter.starsExactly5',
  labelsAny: 'filter.labelsAny',
  labelFilterRed: 'filter.label.red',
  labelFilterYellow: 'filter.label.yellow',
  labelFilterGreen: 'filter.label.green',
  labelFilterBlue: 'filter.label.blue',
  labelFilterPurple: 'filter.label.purple',
  labelFilterNone: 'filter.label.none',
  possiblyBlurry: 'filter.possiblyBlurry',
  importFolder: 'library.import',
  rescan: 'library.rescan',
  exportKeeps: 'library.exportKeeps',
  openDetail: 'view.openDetail',
  writeSidecars: 'library.writeSidecars',
  lockZoom: 'view.lockZoom',
  exitDetail: 'view.exitDetail',
  grid: 'view.grid',
} as const;

/** The actions on bursts and brackets, and the overlays of the loupe and the detail view. */
export const BURST_ACTION = {
  toggleStack: 'burst.fold',
  next: 'nav.nextBurst',
  prev: 'nav.prevBurst',
  keepRejectRest: 'burst.keepRejectRest',
  compare: 'burst.compare',
  focusOverlay: 'view.focusOverlay',
  clippingOverlay: 'view.clippingOverlay',
} as const;

/** The compare view's actions. */
export const COMPARE_ACTION = {
  toggle: 'view.compare',
  syncZoom: 'compare.syncZoom',
  lockReference: 'compare.lockReference',
  promote: 'compare.promote',
  nextPane: 'compare.nextPane',
  prevPane: 'compare.prevPane',
} as const;

/** The proofing workflow's actions. */
export const PROOFING_ACTION = {
  syncClientSelections: 'proofing.syncClientSelections',
  upload: 'proofing.upload',
  exportClientPicks: 'proofing.exportClientPicks',
} as const;

/** The card ingest's actions. */
export const INGEST_ACTION = {
  fromCard: 'library.ingest',
} as const;

/** The folder's photo order and its cameras' clocks. */
export const ORDER_ACTION = {
  sortByFileName: 'view.sortByFileName',
  sortByCaptureTime: 'view.sortByCaptureTime',
  sortBySharpness: 'view.sortBySharpness',
  cameraClocks: 'library.cameraClocks',
} as const;
