// The library dock on the left of the quick-select workflow (48px collapsed,
// 240px expanded after the UI store's `leftDockExpanded`). Empty until the
// library views provide it.
export function LibraryDock() {
  return null;
}
