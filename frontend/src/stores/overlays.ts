// The overlays store: which picture overlays the loupe and the detail view
// draw. Not persisted: every start shows the photos plain.
import { create } from 'zustand';

export interface OverlayState {
  /** The sharp tiles tinted and the camera's AF point framed (detail view). */
  focus: boolean;
  /** The clipped highlights and shadows tinted (loupe and detail view). */
  clipping: boolean;
  toggleFocus(): void;
  toggleClipping(): void;
}

/** The one overlays store. */
export const useOverlayStore = create<OverlayState>()((set) => ({
  focus: false,
  clipping: false,
  toggleFocus: () => set((state) => ({ focus: !state.focus })),
  toggleClipping: () => set((state) => ({ clipping: !state.clipping })),
}));
