// The size the viewer shows photos at, in device pixels. The viewer asks the
// shell for renditions of that size (`?fit=WxH`) instead of the full preview,
// so the web engine decodes and keeps a screen-sized bitmap per photo, not a
// camera-sized one. The size is rounded up to a step, so a window resized by
// a few pixels keeps the renditions it has.
import { create, type StoreApi, type UseBoundStore } from 'zustand';

export interface Fit {
  width: number;
  height: number;
}

/** Renditions are asked for in steps of this many device pixels. */
export const FIT_STEP = 64;
/** The largest side the shell makes a rendition for. */
const LARGEST_FIT = 16384;

/**
 * The rendition size for a viewer of `width` × `height` CSS pixels at
 * `pixelRatio`: each side in device pixels rounded up to FIT_STEP. Null for
 * a viewer with no area (not laid out yet, hidden).
 */
export function fitFor(width: number, height: number, pixelRatio: number): Fit | null {
  const ratio = Number.isFinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
  const side = (css: number) => Math.min(LARGEST_FIT, Math.ceil((css * ratio) / FIT_STEP) * FIT_STEP);
  if (!(width > 0 && height > 0)) return null;
  return { width: side(width), height: side(height) };
}

interface ViewerFitState {
  fit: Fit | null;
  /** Whether the viewer has measured itself (before that, `fit` is the window's size). */
  measured: boolean;
  setFit(fit: Fit | null): void;
}

const sameFit = (a: Fit | null, b: Fit | null) => a?.width === b?.width && a?.height === b?.height;

/**
 * The rendition size after the viewer measured `measured`: it only grows. A
 * rendition larger than the viewer is shown scaled down, so a viewer that
 * narrows (the info panel pinned, a smaller window) keeps its pictures
 * instead of going blank while smaller ones are made; a larger viewer gets
 * larger ones.
 */
export function grownFit(current: Fit | null, measured: Fit | null): Fit | null {
  if (!current || !measured) return measured ?? current;
  return { width: Math.max(current.width, measured.width), height: Math.max(current.height, measured.height) };
}

export type FitStore = UseBoundStore<StoreApi<ViewerFitState>>;

/**
 * A store of a rendition size. Until its view measures itself it is `start`
 * (from the window's size), so the first photo is not asked for at full
 * size; the first measure is taken as it is, later ones only grow it (see
 * grownFit).
 */
function createFitStore(start: (width: number, height: number) => Fit | null): FitStore {
  return create<ViewerFitState>((set) => ({
    fit: typeof window === 'undefined' ? null : start(window.innerWidth, window.innerHeight),
    measured: false,
    setFit: (measured) =>
      set((state) => {
        if (!measured) return state;
        const fit = state.measured ? grownFit(state.fit, measured) : measured;
        return state.measured && sameFit(state.fit, fit) ? state : { fit, measured: true };
      }),
  }));
}

/** The viewer's rendition size, the window's until it measures itself. */
export const useViewerFit = createFitStore((width, height) => fitFor(width, height, window.devicePixelRatio));

/** The rendition size of the compare view's panes (all of one size), a quarter of the window's until measured. */
export const usePaneFit = createFitStore((width, height) => fitFor(width / 2, height / 2, window.devicePixelRatio));
