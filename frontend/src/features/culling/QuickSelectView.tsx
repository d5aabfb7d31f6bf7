// The quick-select workflow's main column: the workspace (bar, viewer, info
// panel) above the filmstrip. Drawn by the culling views; empty until then.
export function QuickSelectView() {
  return <div data-testid="quick-select-view" className="flex h-full min-h-0 flex-col" />;
}
