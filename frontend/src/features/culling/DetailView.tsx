// The full-screen detail view for checking focus: fit to the window or
// zoomed from 10% to 800%, panned by dragging; a click on the photo at fit
// shows it at 100% around the clicked point. Stepping and rating keys
// keep working underneath; with the zoom locked, the next photo opens at
// the same zoom and position. The controls sit on a dark backing so that
// they stay readable over bright photos.
import { Lock, LockOpen, Maximize, Scan, X } from 'lucide-react';
import { forwardRef, useEffect, useRef, useState, type ButtonHTMLAttributes, type MouseEvent, type WheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Tip } from '../../components/Tip';
import { useCullingStore } from '../../stores/culling';
import { useUiStore } from '../../stores/ui';
import { previewSource, sensorLargerThan, type PixelSize } from './logic/imageSource';
import { shownOrientation } from './logic/analysisDisplay';
import { overlayOpen } from './logic/keyReach';
import { FIT, panToClick, toggleZoom, wheelZoom, zoomPercent } from '../../lib/zoom';
import { ClippingOverlay, FocusOverlay } from './PictureOverlays';
import { RatingBadge } from './RatingBadge';
import { RatingMarks } from './RatingMarks';
import { useShownMarks } from './useShownMarks';
import { usePanDrag } from './usePanDrag';
import { useShownRating } from './useShownRating';

/** The longest pause between the two clicks of a double-click, in milliseconds. */
const DOUBLE_CLICK_MS = 500;

/** A control of the overlay: light on its dark backing, brighter when pressed. */
const OverlayButton = forwardRef<HTMLButtonElement, ButtonHTMLAttributes<HTMLButtonElement> & { pressed?: boolean }>(
  function OverlayButton({ pressed, ...props }, ref) {
    return (
      <button
        ref={ref}
        type="button"
        aria-pressed={pressed}
        className={`flex h-8 w-8 items-center justify-center rounded-md text-white hover:bg-white/20 ${pressed ? 'bg-white/25' : ''}`}
        {...props}
      />
    );
  },
);

export function DetailView() {
  const open = useUiStore((state) => state.detailViewOpen);
  const asset = useCullingStore((state) => state.currentAsset);
  if (!open || !asset) return null;
  return <DetailLayer />;
}

function DetailLayer() {
  const { t } = useTranslation();
  const asset = useCullingStore((state) => state.currentAsset);
  const rating = useShownRating(asset);
  const marks = useShownMarks(asset);
  const close = useUiStore((state) => state.closeDetailView);
  const zoomLocked = useUiStore((state) => state.detailZoomLocked);
  const toggleZoomLock = useUiStore((state) => state.toggleDetailZoomLock);
  const lockedNow = useRef(zoomLocked);
  lockedNow.current = zoomLocked;
  const [zoom, setZoom] = useState(FIT);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const { dragging, start, move, end } = usePanDrag(pan, setPan);
  const assetId = asset?.id;

  useEffect(() => {
    if (lockedNow.current) return;
    setZoom(FIT);
    setPan({ x: 0, y: 0 });
  }, [assetId]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A dialog over the view (the keyboard sheet) takes its own Escape.
      if (event.key !== 'Escape' || overlayOpen()) return;
      event.preventDefault();
      event.stopPropagation();
      close();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [close]);

  const source = previewSource(asset);
  const label = zoomPercent(zoom);
  // The loaded preview's pixel size, to say at 100% and above when the
  // camera embedded fewer pixels than its sensor has.
  const [loaded, setLoaded] = useState<(PixelSize & { source: string }) | null>(null);
  const sensor = zoom !== FIT && zoom >= 1 && loaded?.source === source ? sensorLargerThan(asset, loaded) : null;

  const onWheel = (event: WheelEvent) => {
    setZoom((current) => wheelZoom(current, event.deltaY));
  };
  const setFit = (next: number) => {
    setZoom(next);
    setPan({ x: 0, y: 0 });
  };
  // When a click zoomed in: the double-click it may be the start of keeps 100% rather than going back to fit.
  const clickZoomedAt = useRef(Number.NEGATIVE_INFINITY);
  const zoomAtClick = (event: MouseEvent<HTMLImageElement>) => {
    if (zoom !== FIT || event.detail > 1) return;
    const image = event.currentTarget;
    const box = image.getBoundingClientRect();
    setZoom(1);
    setPan(panToClick({ x: event.clientX, y: event.clientY, box, naturalWidth: image.naturalWidth }, 1));
    clickZoomedAt.current = event.timeStamp;
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (event.timeStamp - clickZoomedAt.current < DOUBLE_CLICK_MS) return;
    setFit(toggleZoom(zoom));
  };

  return (
    <div
      data-testid="detail-view"
      className="fixed inset-0 z-50 flex items-center justify-center overflow-hidden bg-black"
      onWheel={onWheel}
      onMouseDown={(event) => start(event, zoom !== FIT)}
      onMouseMove={move}
      onMouseUp={end}
      onMouseLeave={end}
      onDoubleClick={onDoubleClick}
    >
      {source ? (
        <div
          className="relative shrink-0"
          style={{
            transform: zoom === FIT ? undefined : `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`,
            transition: dragging ? 'none' : 'transform 0.15s ease-out',
          }}
        >
        <img
          data-testid="detail-image"
          src={source}
          alt={asset?.fileName ?? ''}
          draggable={false}
          onClick={zoomAtClick}
          onLoad={(event) => {
            const image = event.currentTarget;
            setLoaded({ source: source ?? '', width: image.naturalWidth, height: image.naturalHeight });
          }}
          className={`block select-none ${zoom === FIT ? 'max-h-[95vh] max-w-[95vw] object-contain' : 'max-w-none'} ${
            dragging ? 'cursor-grabbing' : zoom === FIT ? 'cursor-zoom-in' : 'cursor-grab'
          }`}
        />
          <ClippingOverlay source={source} className="absolute inset-0 h-full w-full" />
          {asset && <FocusOverlay assetId={asset.id} orientation={shownOrientation(asset)} />}
        </div>
      ) : (
        <div className="text-sm text-white/60">{t('detail.previewNotAvailable')}</div>
      )}
      <div className="absolute left-4 top-4 flex flex-col items-start gap-1">
        <RatingBadge tag={rating.tag} />
        <RatingMarks marks={marks} />
      </div>
      <div
        data-testid="detail-controls"
        className="absolute right-4 top-4 flex items-center gap-1 rounded-lg bg-black/70 p-1 pl-2 text-white shadow-lg"
        onDoubleClick={(e) => e.stopPropagation()}
        onMouseDown={(e) => e.stopPropagation()}
      >
        <span data-testid="zoom-label" className="mr-1 text-xs tabular-nums">
          {label ?? t('detail.fitScreen')}
        </span>
        <Tip label={t(zoomLocked ? 'detail.unlockZoom' : 'detail.lockZoom')}>
          <OverlayButton data-testid="detail-lock-zoom" aria-label={t('detail.lockZoom')} pressed={zoomLocked} onClick={toggleZoomLock}>
            {zoomLocked ? <Lock size={16} aria-hidden /> : <LockOpen size={16} aria-hidden />}
          </OverlayButton>
        </Tip>
        <Tip label={t('detail.fitScreen')}>
          <OverlayButton aria-label={t('detail.fitScreen')} onClick={() => setFit(FIT)}>
            <Maximize size={16} aria-hidden />
          </OverlayButton>
        </Tip>
        <Tip label={t('detail.zoom100')}>
          <OverlayButton aria-label={t('detail.zoom100')} onClick={() => setFit(1)}>
            <Scan size={16} aria-hidden />
          </OverlayButton>
        </Tip>
        <Tip label={t('detail.close')}>
          <OverlayButton aria-label={t('detail.close')} onClick={close}>
            <X size={16} aria-hidden />
          </OverlayButton>
        </Tip>
      </div>
      <div className="absolute bottom-4 left-4 rounded-md bg-black/70 px-2 py-1 text-xs text-white">
        {asset?.fileName}
        {zoom !== FIT && ` · ${t('detail.panHint')}`}
      </div>
      {sensor && loaded && (
        <div data-testid="detail-small-preview" role="note" className="absolute bottom-4 right-4 rounded-md bg-black/70 px-2 py-1 text-xs text-white">
          {t('detail.smallPreview', {
            width: loaded.width,
            height: loaded.height,
            sensorWidth: sensor.width,
            sensorHeight: sensor.height,
          })}
        </div>
      )}
    </div>
  );
}
