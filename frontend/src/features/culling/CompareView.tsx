// The compare view: two to four photos side by side (four in a 2 × 2
// grid), each pane at the viewer's renditions sized to the pane and at the
// full preview once zoomed. Over the panes: a note when more photos were
// asked for than are shown, whether the zoom is synced, the active pane's
// zoom, and a clear state
// when none of the photos has a picture yet.
import { Link2, Link2Off, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { COMPARE_ACTION, CULLING_ACTION } from '../../actions/ids';
import { runAction } from '../../actions/registry';
import { Tip } from '../../components/Tip';
import { useCompareStore } from '../../stores/compare';
import { useCullingStore } from '../../stores/culling';
import { ComparePane } from './ComparePane';
import { previewSource } from './logic/imageSource';
import { compareAheadSources } from './logic/preload';
import { usePaneFit } from './logic/viewerFit';
import { FIT, zoomPercent } from '../../lib/zoom';

const sameLists = (a: string[][], b: string[][]) =>
  a.length === b.length && a.every((urls, i) => urls.length === b[i]!.length && urls.every((url, j) => url === b[i]![j]));

/**
 * The pictures each pane paints ahead, updated two frames after the panes
 * change, so a step's own frame carries nothing but the new photos.
 */
function useCompareAhead(): string[][] {
  const current = () => compareAheadSources(useCompareStore.getState(), useCullingStore.getState(), usePaneFit.getState().fit);
  const [ahead, setAhead] = useState<string[][]>(current);
  useEffect(() => {
    let frame = 0;
    const schedule = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        frame = requestAnimationFrame(() => {
          const next = current();
          setAhead((shown) => (sameLists(shown, next) ? shown : next));
        });
      });
    };
    schedule();
    const stops = [
      useCompareStore.subscribe((state, before) => {
        if (state.paneIds !== before.paneIds || state.referencePane !== before.referencePane) schedule();
      }),
      useCullingStore.subscribe((state, before) => {
        if (state.assetIds !== before.assetIds || state.assetMap !== before.assetMap) schedule();
      }),
      usePaneFit.subscribe(schedule),
    ];
    return () => {
      stops.forEach((stop) => stop());
      cancelAnimationFrame(frame);
    };
  }, []);
  return ahead;
}

export function CompareView() {
  const { t } = useTranslation();
  const paneIds = useCompareStore((state) => state.paneIds);
  const cutFrom = useCompareStore((state) => state.cutFrom);
  const synced = useCompareStore((state) => state.synced);
  const activeZoom = useCompareStore((state) => state.zooms[state.activePane]?.zoom ?? FIT);
  const assetMap = useCullingStore((state) => state.assetMap);
  const ahead = useCompareAhead();
  const noPictures = paneIds.every((id) => !previewSource(assetMap.get(id)));
  const grid = paneIds.length === 4 ? 'grid-cols-2 grid-rows-2' : paneIds.length === 3 ? 'grid-cols-3' : 'grid-cols-2';
  return (
    <div data-testid="compare-view" className="flex h-full flex-col gap-2">
      <div className="flex items-center gap-3 text-xs text-ink-muted">
        {cutFrom !== null && (
          <span data-testid="compare-cut" role="note" className="rounded-md bg-panel px-2 py-1 text-ink">
            {t('compare.cut', { shown: paneIds.length, count: cutFrom })}
          </span>
        )}
        <Tip label={t('compare.syncZoom')}>
          <button
            type="button"
            data-testid="compare-sync"
            aria-pressed={synced}
            onClick={() => void runAction(COMPARE_ACTION.syncZoom)}
            className="flex items-center gap-1 rounded-md px-2 py-1 hover:bg-panel"
          >
            {synced ? <Link2 size={14} aria-hidden /> : <Link2Off size={14} aria-hidden />}
            {t(synced ? 'compare.synced' : 'compare.unsynced')}
          </button>
        </Tip>
        <span data-testid="compare-zoom" className="tabular-nums">
          {zoomPercent(activeZoom) ?? t('detail.fitScreen')}
        </span>
        <div className="flex-1" />
        <Tip label={t('compare.close')}>
          <button
            type="button"
            aria-label={t('compare.close')}
            onClick={() => void runAction(CULLING_ACTION.exitDetail)}
            className="rounded-md p-1 hover:bg-panel"
          >
            <X size={16} aria-hidden />
          </button>
        </Tip>
      </div>
      {noPictures && (
        <div data-testid="compare-no-previews" role="status" className="rounded-md bg-panel px-3 py-2 text-sm text-ink">
          {t('compare.noPreviews')}
        </div>
      )}
      <div className={`grid min-h-0 flex-1 gap-2 ${grid}`}>
        {paneIds.map((id, pane) => (
          <ComparePane key={pane} pane={pane} assetId={id} ahead={ahead[pane] ?? []} />
        ))}
      </div>
    </div>
  );
}
