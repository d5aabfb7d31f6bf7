// Which folder's camera clocks dialog is open, if any.
import { create } from 'zustand';

export interface CameraClocksState {
  /** The folder whose cameras the dialog shows; null while it is closed. */
  folderId: string | null;
  openFor(folderId: string): void;
  close(): void;
}

export const useCameraClocksStore = create<CameraClocksState>()((set) => ({
  folderId: null,
  openFor: (folderId) => set({ folderId }),
  close: () => set({ folderId: null }),
}));
