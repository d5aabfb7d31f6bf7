// The opened-photos store: the photos opened together from outside the app
// (`loupewise IMG_1.CR2 IMG_2.JPG`, or a file manager's "Open with"), in the
// order given, and which of them was shown last. Not persisted.
import { create, type StoreApi, type UseBoundStore } from 'zustand';

/** One photo opened from outside: its file and the library folder that holds it. */
export interface OpenedPhoto {
  path: string;
  folderId: string;
}

export interface OpenedPhotosState {
  /** The photos opened together, in the order given; empty when none are being stepped through. */
  photos: OpenedPhoto[];
  /** The position in `photos` of the one shown last. */
  at: number;
  /** Whether a step to the next one is looking for it. */
  stepping: boolean;
  /** Starts over with `photos`, the first of them shown. */
  open(photos: OpenedPhoto[]): void;
  /** Records that the photo at `at` is the one shown now. */
  moveTo(at: number): void;
  setStepping(stepping: boolean): void;
  /** Forgets the photos: stepping is the folder's again. */
  finish(): void;
}

export type OpenedPhotosStore = UseBoundStore<StoreApi<OpenedPhotosState>>;

/** A new store; the app uses `useOpenedPhotosStore`. */
export function createOpenedPhotosStore(): OpenedPhotosStore {
  return create<OpenedPhotosState>()((set) => ({
    photos: [],
    at: 0,
    stepping: false,
    open: (photos) => set({ photos, at: 0, stepping: false }),
    moveTo: (at) => set({ at }),
    setStepping: (stepping) => set({ stepping }),
    finish: () => set({ photos: [], at: 0, stepping: false }),
  }));
}

/** The one store of the photos opened from outside. */
export const useOpenedPhotosStore = createOpenedPhotosStore();
