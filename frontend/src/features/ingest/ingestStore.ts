// The ingest dialog's state: whether it is open, its sources, and the
// choices it remembers between ingests (destinations, templates, the last
// job name, the two switches), kept in the web view's local storage.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import type { IngestSource } from '../../records/ingest';

export const DEFAULT_FOLDER_TEMPLATE = '{YYYY}/{YYYY-MM-DD} {job}';
export const DEFAULT_FILE_TEMPLATE = '{name}';

/** What the dialog remembers from one ingest to the next. */
export interface IngestChoices {
  destination: string;
  folderTemplate: string;
  fileTemplate: string;
  /** Empty for no backup. */
  backup: string;
  backupFolderTemplate: string;
  jobName: string;
  skipIngested: boolean;
  includeVideos: boolean;
}

export const DEFAULT_CHOICES: IngestChoices = {
  destination: '',
  folderTemplate: DEFAULT_FOLDER_TEMPLATE,
  fileTemplate: DEFAULT_FILE_TEMPLATE,
  backup: '',
  backupFolderTemplate: DEFAULT_FOLDER_TEMPLATE,
  jobName: '',
  skipIngested: true,
  includeVideos: false,
};

export interface IngestDialogState {
  open: boolean;
  sources: IngestSource[];
  choices: IngestChoices;
  /** Opens the dialog; a given source is added to the list unless it is there. */
  openIngest(source?: IngestSource): void;
  closeIngest(): void;
  /** Adds `source` unless a source with its path is listed. */
  addSource(source: IngestSource): void;
  removeSource(path: string): void;
  setChoice<K extends keyof IngestChoices>(key: K, value: IngestChoices[K]): void;
}

const withSource = (sources: IngestSource[], source: IngestSource) =>
  sources.some((listed) => listed.path === source.path) ? sources : [...sources, source];

/** A stored value of the wrong type leaves the default. */
function storedChoices(stored: unknown): IngestChoices {
  const record = typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
  const choices = { ...DEFAULT_CHOICES };
  for (const key of Object.keys(DEFAULT_CHOICES) as (keyof IngestChoices)[]) {
    if (typeof record[key] === typeof DEFAULT_CHOICES[key]) (choices as Record<string, unknown>)[key] = record[key];
  }
  return choices;
}

export const useIngestStore = create<IngestDialogState>()(
  persist(
    (set) => ({
      open: false,
      sources: [],
      choices: DEFAULT_CHOICES,
      openIngest: (source) => set((state) => ({ open: true, sources: source ? withSource(state.sources, source) : state.sources })),
      closeIngest: () => set({ open: false }),
      addSource: (source) => set((state) => ({ sources: withSource(state.sources, source) })),
      removeSource: (path) => set((state) => ({ sources: state.sources.filter((source) => source.path !== path) })),
      setChoice: (key, value) => set((state) => ({ choices: { ...state.choices, [key]: value } })),
    }),
    {
      name: 'loupewise-ingest-choices',
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ choices: state.choices }),
      merge: (stored, current) => ({
        ...current,
        choices: storedChoices((stored as { choices?: unknown } | undefined)?.choices),
      }),
    },
  ),
);
