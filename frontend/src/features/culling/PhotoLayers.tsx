// The viewer's pictures: the photo on screen and the ones the user may step
// to next (logic/preload: the next ones in the direction of travel and one
// or two behind), each on a compositor layer of
// its own, all in the same place. The ones ahead lie beneath the photo on
// screen, fully transparent; the web engine still decodes and paints a
// transparent layer that may become visible (will-change: opacity) at the
// size the viewer shows it, in the background. A step then only makes the new
// photo's finished layer opaque, which the next frame shows without decoding
// or painting. (A layer moved out of the window instead is not painted until
// it comes back in, so the step's frame waited for its painting.) Every
// layer shows a rendition sized to the viewer, so each holds a screen-sized
// bitmap, not a camera-sized one.
import { useEffect, useState } from 'react';
import type { PhotoAsset } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { useUiStore } from '../../stores/ui';
import { ClippingOverlay } from './PictureOverlays';
import { aheadSources, HELD_GAP_MS, RESTING, travelAfter, warmSources, type Travel } from './logic/preload';
import { fitFor, useViewerFit, type FitStore } from './logic/viewerFit';

const currentAhead = (travel: Travel = RESTING) =>
  aheadSources(useCullingStore.getState(), useViewerFit.getState().fit, travel);

// The renditions asked for lately, so a step asks only for the new ones.
const warmed: string[] = [];

/**
 * Asks the shell for the renditions of the photos past the ones painted
 * ahead. An image that is never attached loads its bytes but is not decoded.
 */
function warmRenditions(travel: Travel) {
  for (const url of warmSources(useCullingStore.getState(), useViewerFit.getState().fit, travel)) {
    if (warmed.includes(url)) continue;
    warmed.push(url);
    if (warmed.length > 12) warmed.shift();
    new Image().src = url;
  }
}

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((url, i) => url === b[i]);

/**
 * The ahead sources for the user's travel (see preload), updated two frames
 * after the photo on screen changes, so the step's own frame carries
 * nothing but the new photo, and at once when the viewer's rendition size
 * changes. Steps that come faster than that are taken together by one
 * update; a held key's travel ends HELD_GAP_MS after its last step.
 */
export function useAheadSources(): string[] {
  const [sources, setSources] = useState<string[]>(() => currentAhead());
  useEffect(() => {
    let travel = RESTING;
    let frame = 0;
    let rest: ReturnType<typeof setTimeout> | undefined;
    const update = () => {
      frame = 0;
      const next = currentAhead(travel);
      setSources((shown) => (sameList(shown, next) ? shown : next));
      warmRenditions(travel);
    };
    const schedule = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = requestAnimationFrame(update);
      });
    };
    schedule();
    const stop = useCullingStore.subscribe((state, before) => {
      if (state.currentAssetIndex !== before.currentAssetIndex && state.assetIds === before.assetIds) {
        travel = travelAfter(travel, before.currentAssetIndex, state.currentAssetIndex, performance.now());
        clearTimeout(rest);
        if (travel.held)
          rest = setTimeout(() => {
            travel = { ...travel, held: false };
            schedule();
          }, HELD_GAP_MS);
      }
      if (
        state.currentAssetIndex !== before.currentAssetIndex ||
        state.assetIds !== before.assetIds ||
        state.assetMap !== before.assetMap
      )
        schedule();
    });
    const stopFit = useViewerFit.subscribe(update);
    return () => {
      stop();
      stopFit();
      cancelAnimationFrame(frame);
      clearTimeout(rest);
    };
  }, []);
  return sources;
}

/**
 * A ref callback that keeps a rendition size (the viewer's, useViewerFit, by
 * default) to the element's size in device pixels, through resizes and
 * changes of the device-pixel ratio (a window moved to another screen, a zoom).
 */
export function useMeasuredFit(store: FitStore = useViewerFit): (element: HTMLElement | null) => void {
  const setFit = store((state) => state.setFit);
  const [element, setElement] = useState<HTMLElement | null>(null);
  useEffect(() => {
    if (!element) return;
    let ratio: MediaQueryList | undefined;
    const measure = () => {
      const box = element.getBoundingClientRect();
      const fit = fitFor(box.width, box.height, window.devicePixelRatio);
      if (fit) setFit(fit);
    };
    // A media query of the current ratio fires once when it changes; then
    // the next ratio is watched.
    const watchRatio = () => {
      ratio?.removeEventListener('change', onRatio);
      ratio = window.matchMedia?.(`(resolution: ${window.devicePixelRatio}dppx)`);
      ratio?.addEventListener('change', onRatio);
    };
    const onRatio = () => {
      measure();
      watchRatio();
    };
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    measure();
    watchRatio();
    return () => {
      observer.disconnect();
      ratio?.removeEventListener('change', onRatio);
    };
  }, [element, setFit]);
  return setElement;
}

export interface PhotoLayersProps {
  /** The photo on screen and its picture; null while the viewer shows a placeholder instead. */
  shown: { asset: PhotoAsset; url: string } | null;
  /** The pictures painted ahead (useAheadSources). */
  ahead: readonly string[];
  /** A picture failed to load. */
  onFailed(url: string): void;
  /** A double-click on the photo on screen; opens the detail view when not given. */
  onDoubleClick?: () => void;
}

export function PhotoLayers({ shown, ahead, onFailed, onDoubleClick }: PhotoLayersProps) {
  const openDetailView = useUiStore((state) => state.openDetailView);
  const urls = shown ? [shown.url, ...ahead.filter((url) => url !== shown.url)] : ahead;
  return (
    <>
      {urls.map((url) => {
        const asset = shown?.url === url ? shown.asset : null;
        return (
          <div
            key={url}
            data-testid={asset ? undefined : 'viewer-ahead'}
            aria-hidden={!asset}
            className="absolute inset-0 flex items-center justify-center"
            // Only the opacity changes on a step: the layer keeps what it painted.
            style={{ opacity: asset ? 1 : 0, zIndex: asset ? 1 : 0, willChange: 'opacity', pointerEvents: asset ? undefined : 'none' }}
          >
            <img
              data-testid={asset ? 'viewer-image' : undefined}
              data-asset-id={asset?.id}
              src={url}
              alt={asset?.fileName ?? ''}
              draggable={false}
              // Ahead pictures decode off the painting path; made 'sync', every step waited for a decode.
              decoding={asset ? 'sync' : 'async'}
              onError={() => onFailed(url)}
              onDoubleClick={asset ? (onDoubleClick ?? openDetailView) : undefined}
              className={`max-h-full max-w-full select-none object-contain ${asset ? 'cursor-zoom-in' : ''}`}
            />
          </div>
        );
      })}
      {shown && (
        <div className="pointer-events-none absolute inset-0 z-[2] flex items-center justify-center">
          <ClippingOverlay source={shown.url} className="max-h-full max-w-full object-contain" />
        </div>
      )}
    </>
  );
}
