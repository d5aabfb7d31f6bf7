// The quick-select workflow's main column: the workspace (bar, viewer, info
// panel) above the filmstrip; the compare view takes the viewer's place
// while photos are compared.
import { MIN_PANES, useCompareStore } from '../../stores/compare';
import { useUiStore } from '../../stores/ui';
import { CompareView } from './CompareView';
import { Filmstrip } from './Filmstrip';
import { InfoPanel } from './InfoPanel';
import { ClippingFilter } from './PictureOverlays';
import { Viewer } from './Viewer';
import { WorkspaceBar } from './WorkspaceBar';

export function QuickSelectView() {
  const pinned = useUiStore((state) => state.rightPanelPinned);
  const comparing = useUiStore((state) => state.cullingView === 'compare');
  const compared = useCompareStore((state) => state.paneIds.length >= MIN_PANES);
  return (
    <div data-testid="quick-select-view" className="flex h-full min-h-0 flex-col">
      <WorkspaceBar />
      <div className="relative min-h-0 flex-1 overflow-hidden">
        <div
          className="absolute inset-4 transition-[right] duration-standard ease-standard"
          style={{ right: pinned ? 'calc(var(--info-panel-width) + 16px)' : '16px' }}
        >
          {comparing && compared ? <CompareView /> : <Viewer />}
        </div>
        <InfoPanel />
      </div>
      <Filmstrip />
      <ClippingFilter />
    </div>
  );
}
