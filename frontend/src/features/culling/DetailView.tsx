// The full-screen detail view, drawn above everything while the UI store's
// `detailViewOpen` is true. Empty until the culling views provide it.
export function DetailView() {
  return null;
}
