// The quick-select workflow's main column: the workspace (bar, viewer, info
// panel) above the filmstrip.
import { useUiStore } from '../../stores/ui';
import { Filmstrip } from './Filmstrip';
import { InfoPanel } from './InfoPanel';
import { ClippingFilter } from './PictureOverlays';
import { Viewer } from './Viewer';
import { WorkspaceBar } from './WorkspaceBar';

export function QuickSelectView() {
  const pinned = useUiStore((state) => state.rightPanelPinned);
  return (
    <div data-testid="quick-select-view" className="flex h-full min-h-0 flex-col">
      <WorkspaceBar />
      <div className="relative min-h-0 flex-1 overflow-hidden">
        <div
          className="absolute inset-4 transition-[right] duration-standard ease-standard"
          style={{ right: pinned ? 'calc(var(--info-panel-width) + 16px)' : '16px' }}
        >
          <Viewer />
        </div>
        <InfoPanel />
      </div>
      <Filmstrip />
      <ClippingFilter />
    </div>
  );
}
