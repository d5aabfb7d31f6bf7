// The quick-select workflow's main column: the workspace bar above either
// the grid or the loupe (viewer and info panel over the filmstrip), where
// the compare view takes the viewer's place while photos are compared. A
// loupe opened from the grid goes back to it with Esc.
import { useEffect } from 'react';
import { MIN_PANES, useCompareStore } from '../../stores/compare';
import { useUiStore } from '../../stores/ui';
import { CompareView } from './CompareView';
import { Filmstrip } from './Filmstrip';
import { GridView } from './grid/GridView';
import { InfoPanel } from './InfoPanel';
import { viewKeysFree } from './logic/keyReach';
import { ClippingFilter } from './PictureOverlays';
import { Viewer } from './Viewer';
import { WorkspaceBar } from './WorkspaceBar';

/** While the loupe was opened from the grid, Esc (no modifier) returns to the grid. */
function useReturnToGrid(active: boolean) {
  useEffect(() => {
    if (!active) return;
    const listener = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      if (event.key !== 'Escape') return;
      const ui = useUiStore.getState();
      if (!viewKeysFree(ui.detailViewOpen)) return;
      event.preventDefault();
      event.stopPropagation();
      ui.setCullingView('grid');
    };
    window.addEventListener('keydown', listener, true);
    return () => window.removeEventListener('keydown', listener, true);
  }, [active]);
}

export function QuickSelectView() {
  const pinned = useUiStore((state) => state.rightPanelPinned);
  const view = useUiStore((state) => state.cullingView);
  const fromGrid = useUiStore((state) => state.loupeFromGrid);
  const compared = useCompareStore((state) => state.paneIds.length >= MIN_PANES);
  useReturnToGrid(view === 'loupe' && fromGrid);
  return (
    <div data-testid="quick-select-view" data-view={view} className="flex h-full min-h-0 flex-col">
      <WorkspaceBar />
      {view === 'grid' ? (
        <div className="min-h-0 flex-1">
          <GridView />
        </div>
      ) : (
        <>
          <div className="relative min-h-0 flex-1 overflow-hidden">
            <div
              className="absolute inset-4 transition-[right] duration-standard ease-standard"
              style={{ right: pinned ? 'calc(var(--info-panel-width) + 16px)' : '16px' }}
            >
              {view === 'compare' && compared ? <CompareView /> : <Viewer />}
            </div>
            <InfoPanel />
          </div>
          <Filmstrip />
        </>
      )}
      <ClippingFilter />
    </div>
  );
}
