// The background logic the main layout runs while it is shown: the keyboard
// controller, the culling coordinator, the export event listener and the
// workspace restore and autosave are started here, and stopped when the
// layout goes away. None exists yet.
export function useBackgroundWork(): void {}
