// The client-pick export dialog's open state and folder. Not persisted.
import { create } from 'zustand';

/** The folder whose client picks are exported. */
export interface ExportTarget {
  folderId: string;
  folderPath: string;
  folderName: string;
}

export interface ExportDialogState {
  open: boolean;
  target: ExportTarget | null;
  openExport(target: ExportTarget): void;
  closeExport(): void;
}

export const useExportDialogStore = create<ExportDialogState>()((set) => ({
  open: false,
  target: null,
  openExport: (target) => set({ open: true, target }),
  closeExport: () => set({ open: false }),
}));
