// One pane of the compare view: its photo at the rendition sized to the
// pane (with the pictures it may step to painted beneath, see PhotoLayers),
// or the full preview from the moment it is zoomed; the photo's rating and
// marks, and whether it is the active pane or the locked reference. A click
// makes the pane active; the wheel zooms, a double-click switches between
// fit and 100 %, and a drag pans, in every pane while the zoom is synced.
import { Image as ImageIcon, ImageOff, Loader2, Lock } from 'lucide-react';
import { useCallback, useEffect, useState, type MouseEvent, type ReactNode, type WheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useCompareStore, FIT_ZOOM } from '../../stores/compare';
import { useCullingStore } from '../../stores/culling';
import { previewSource, viewerSource } from './logic/imageSource';
import { usePaneFit } from './logic/viewerFit';
import { FIT, toggleZoom, wheelZoom } from '../../lib/zoom';
import { PhotoLayers, useMeasuredFit } from './PhotoLayers';
import { RatingBadge } from './RatingBadge';
import { RatingMarks } from './RatingMarks';
import { useShownMarks } from './useShownMarks';
import { usePanDrag } from './usePanDrag';
import { useShownRating } from './useShownRating';

const noop = () => {};

function Placeholder({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <div data-testid="compare-placeholder" className="flex h-full flex-col items-center justify-center gap-2 p-2 text-center text-sm text-ink-muted">
      {icon}
      {children}
    </div>
  );
}

export interface ComparePaneProps {
  pane: number;
  assetId: string;
  /** The pictures painted ahead beneath this pane's photo. */
  ahead: readonly string[];
}

export function ComparePane({ pane, assetId, ahead }: ComparePaneProps) {
  const { t } = useTranslation();
  const asset = useCullingStore((state) => state.assetMap.get(assetId));
  const active = useCompareStore((state) => state.activePane === pane);
  const reference = useCompareStore((state) => state.referencePane === pane);
  const zoom = useCompareStore((state) => state.zooms[pane] ?? FIT_ZOOM);
  const setZoom = useCompareStore((state) => state.setZoom);
  const setActivePane = useCompareStore((state) => state.setActivePane);
  const fit = usePaneFit((state) => state.fit);
  const measured = useMeasuredFit(usePaneFit);
  const rating = useShownRating(asset);
  const marks = useShownMarks(asset);
  const zoomed = zoom.zoom !== FIT;
  // From 100 % up the pane needs the preview's own pixels; at fit the rendition.
  const source = zoomed ? previewSource(asset) : viewerSource(asset, fit);
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const onFailed = useCallback((url: string) => setFailed((known) => new Set(known).add(url)), []);
  useEffect(() => setFailed((known) => (known.size === 0 ? known : new Set())), [assetId]);
  const { dragging, start, move, end } = usePanDrag(zoom.pan, (pan) => setZoom(pane, { zoom: zoom.zoom, pan }));

  const onWheel = (event: WheelEvent) => {
    const next = wheelZoom(zoom.zoom, event.deltaY);
    setZoom(pane, { zoom: next, pan: next === FIT ? { x: 0, y: 0 } : zoom.pan });
  };
  const onMouseDown = (event: MouseEvent) => {
    setActivePane(pane);
    start(event, zoomed);
  };
  const onDoubleClick = () => setZoom(pane, { zoom: toggleZoom(zoom.zoom), pan: { x: 0, y: 0 } });

  const shown = asset && source && !failed.has(source) ? source : null;
  return (
    <div
      ref={measured}
      data-testid="compare-pane"
      data-pane={pane}
      data-asset-id={assetId}
      data-active={active}
      data-reference={reference}
      className={`relative isolate min-h-0 min-w-0 overflow-hidden rounded-md bg-black/20 ${
        active ? 'ring-2 ring-brand' : 'ring-1 ring-line'
      } ${zoomed ? (dragging ? 'cursor-grabbing' : 'cursor-grab') : ''}`}
      onWheel={onWheel}
      onMouseDown={onMouseDown}
      onMouseMove={move}
      onMouseUp={end}
      onMouseLeave={end}
      onDoubleClick={onDoubleClick}
    >
      {!asset ? (
        <Placeholder icon={<ImageIcon size={32} />}>{t('compare.notInList')}</Placeholder>
      ) : zoomed && shown ? (
        <div className="absolute inset-0 flex items-center justify-center">
          <img
            data-testid="compare-zoomed-image"
            data-asset-id={assetId}
            src={shown}
            alt={asset.fileName}
            draggable={false}
            onError={() => onFailed(shown)}
            className="max-w-none select-none"
            style={{
              transform: `translate(${zoom.pan.x}px, ${zoom.pan.y}px) scale(${zoom.zoom})`,
              transition: dragging ? 'none' : 'transform 0.15s ease-out',
            }}
          />
        </div>
      ) : (
        <>
          <PhotoLayers
            shown={shown && !zoomed ? { asset, url: shown } : null}
            ahead={ahead}
            onFailed={onFailed}
            onDoubleClick={noop}
          />
          {!shown && (
            <Placeholder icon={asset.previewStatus === 'error' ? <ImageOff size={32} /> : <Loader2 size={32} className="animate-spin" />}>
              <div className="text-ink">{asset.fileName}</div>
              <div>{t(asset.previewStatus === 'error' || asset.mediaType !== 'raw' ? 'workspace.noPreview' : 'workspace.rawExtracting')}</div>
            </Placeholder>
          )}
        </>
      )}
      <div className="absolute left-2 top-2 z-10 flex flex-col items-start gap-1">
        {reference && (
          <span data-testid="compare-reference" className="inline-flex items-center gap-1 rounded-md bg-black/75 px-2 py-0.5 text-xs text-white">
            <Lock size={12} aria-hidden />
            {t('compare.reference')}
          </span>
        )}
        <RatingBadge tag={rating.tag} />
        <RatingMarks marks={marks} />
      </div>
      {asset && (
        <div className="absolute bottom-2 left-2 z-10 max-w-[calc(100%-1rem)] truncate rounded-md bg-black/70 px-2 py-0.5 text-xs text-white">
          {asset.fileName}
        </div>
      )}
    </div>
  );
}
