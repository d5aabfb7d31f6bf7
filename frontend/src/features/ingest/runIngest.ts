// The ingest while it runs: a task per source in the task center, the
// destination folder added to the library and opened when its first file
// lands, each landed file entered into the catalogue as it lands (its
// preview queued behind the photos the viewer asks for), one quiet scan of
// each folder and the summary at the end.
import { invoke as bridgeInvoke, type Invoke, type Listen } from '../../bridge';
import { toast } from '../../components/toast';
import { markQuietScan } from '../../lib/quietScans';
import type { Translate } from '../../i18n/translate';
import { errorText } from '../../lib/errors';
import type { IngestOptions } from '../../records/ingest';
import type { LibraryFolder } from '../../records/library';
import { useTaskStore } from '../../stores/tasks';
import { useCardStore } from './cardStore';
import { bytesText, folderLabel } from './ingestOptions';
import { summaryLines } from './summary';

export interface IngestWorkDeps {
  invoke: Invoke;
  listen: Listen;
  t: Translate;
  /** Ejects the card mounted at `path` ("Eject card" at the end). */
  ejectCard(path: string): void;
  /** Makes the folder, just added to the library, the open one (without scanning it). */
  openFolder(folder: LibraryFolder): void;
  /** Reads the folder's photo lists and counts again: landed files were entered into it. */
  refreshFolder(folderId: string): void;
}

/** The shortest time between two refreshes of a folder that files land in. */
export const REFRESH_MS = 1000;

/** The task of one source of one ingest. */
export const ingestTaskId = (ingestId: string, source: number | string) => `ingest-${ingestId}-${source}`;

// Task id → ingest id, for cancel from the task center.
const ingestOfTask = new Map<string, string>();

/** Sends `cancel_ingest` for the ingest the task belongs to (every source of it stops). */
export function cancelIngestOfTask(taskId: string, invoke: Invoke = bridgeInvoke): void {
  const ingestId = ingestOfTask.get(taskId);
  if (!ingestId) return;
  invoke('cancel_ingest', { ingestId }).catch((error: unknown) => console.warn(`Cannot cancel the ingest ${ingestId}:`, error));
}

/** The folder a landed file lies in. */
export function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut > 0 ? path.slice(0, cut) : path;
}

/** "1.2 GB of 14.3 GB · 88 MB/s · 2 min left" for a source's progress. */
export function progressText(
  t: Translate,
  progress: { bytes_done: number; bytes_total: number; mb_per_s: number; seconds_left: number | null },
): string {
  const parts = [t('ingest.bytesOf', { done: bytesText(progress.bytes_done), total: bytesText(progress.bytes_total) })];
  if (progress.mb_per_s > 0) parts.push(t('ingest.rate', { rate: progress.mb_per_s.toFixed(0) }));
  if (progress.seconds_left !== null) {
    const seconds = Math.max(0, Math.round(progress.seconds_left));
    parts.push(seconds < 60 ? t('ingest.secondsLeft', { count: seconds }) : t('ingest.minutesLeft', { count: Math.ceil(seconds / 60) }));
  }
  return parts.join(' · ');
}

/**
 * Listens to the ingest events until the returned function is called. Each
 * folder files land in is imported once; the first becomes the open folder.
 * Landed files are entered with `add_landed_files`, those that land while
 * one call runs together in the next; the folder is refreshed at most once
 * every REFRESH_MS. At the end each folder is scanned once, without a toast
 * of its own (the ingest's summary says what happened).
 */
export function startIngestWork(deps: IngestWorkDeps): () => void {
  interface Landing {
    id: string | null;
    waiting: string[];
    adding: boolean;
    ended: boolean;
    lastRefresh: number;
    refreshTimer: ReturnType<typeof setTimeout> | null;
  }
  const folders = new Map<string, Landing>();
  let opened = false;

  const refresh = (entry: Landing) => {
    if (!entry.id || entry.refreshTimer) return;
    const id = entry.id;
    const wait = entry.lastRefresh + REFRESH_MS - Date.now();
    const run = () => {
      entry.refreshTimer = null;
      entry.lastRefresh = Date.now();
      deps.refreshFolder(id);
    };
    if (wait <= 0) run();
    else entry.refreshTimer = setTimeout(run, wait);
  };

  const finalScan = (path: string, entry: Landing) => {
    if (!entry.id || entry.adding || entry.waiting.length > 0) return;
    if (entry.refreshTimer) clearTimeout(entry.refreshTimer);
    entry.refreshTimer = null;
    markQuietScan(entry.id);
    deps
      .invoke('start_folder_scan', { folderId: entry.id })
      .catch((error: unknown) => console.warn(`The scan of ${path} failed:`, error));
  };

  const add = (path: string, entry: Landing) => {
    if (!entry.id || entry.adding) return;
    if (entry.waiting.length === 0) {
      if (entry.ended) finalScan(path, entry);
      return;
    }
    const paths = entry.waiting;
    entry.waiting = [];
    entry.adding = true;
    deps
      .invoke('add_landed_files', { folderId: entry.id, paths })
      .then(
        (answer) => {
          if (answer.added > 0) refresh(entry);
        },
        (error: unknown) => console.warn(`Cannot enter the files landed in ${path}:`, error),
      )
      .finally(() => {
        entry.adding = false;
        add(path, entry);
      });
  };

  const landed = (file: string) => {
    const path = folderOf(file);
    const known = folders.get(path);
    if (known) {
      known.waiting.push(file);
      return add(path, known);
    }
    const entry: Landing = { id: null, waiting: [file], adding: false, ended: false, lastRefresh: 0, refreshTimer: null };
    folders.set(path, entry);
    deps.invoke('import_library_folder', { path }).then(
      (record) => {
        entry.id = record.id;
        if (!opened) {
          opened = true;
          deps.openFolder(record);
        }
        add(path, entry);
      },
      (error: unknown) => console.warn(`Cannot add ${path} to the library:`, error),
    );
  };

  const stops = [
    deps.listen('ingest://started', (event) => {
      opened = false;
      folders.clear();
      event.sources.forEach((source, index) => {
        const id = ingestTaskId(event.ingest_id, index);
        ingestOfTask.set(id, event.ingest_id);
        useTaskStore.getState().addTask({
          id,
          kind: 'ingest',
          title: deps.t('ingest.taskTitle', { label: source.label || folderLabel(source.path) }),
          status: 'running',
          processed: 0,
          total: 0,
        });
      });
    }),
    deps.listen('ingest://progress', (event) => {
      useTaskStore.getState().updateTask(ingestTaskId(event.ingest_id, event.source), {
        processed: event.files_done,
        total: event.files_total,
        currentFile: progressText(deps.t, event),
      });
    }),
    deps.listen('ingest://file', (event) => landed(event.path)),
    deps.listen('ingest://completed', (event) => {
      const tasks = useTaskStore.getState();
      event.sources.forEach((source, index) => {
        const id = ingestTaskId(event.ingest_id, index);
        if (tasks.tasks.find((task) => task.id === id)?.status === 'cancelled') return;
        tasks.updateTask(id, {
          status: source.state === 'stopped' ? 'failed' : 'completed',
          processed: source.filesDone,
          total: source.filesTotal,
          currentFile: undefined,
          ...(source.message ? { error: source.message } : {}),
        });
      });
      for (const [path, entry] of folders) {
        entry.ended = true;
        finalScan(path, entry);
      }
      const lines = summaryLines(deps.t, event);
      const failed = event.failed.length > 0 || event.sources.some((source) => source.state === 'stopped');
      const mounted = new Set(useCardStore.getState().cards.map((card) => card.path));
      const cards = event.sources.filter((source) => mounted.has(source.path)).map((source) => source.path);
      (failed ? toast.warning : toast.success)(deps.t(event.cancelled ? 'ingest.cancelledTitle' : 'ingest.doneTitle'), {
        description: lines.join('\n'),
        ...(cards.length > 0
          ? { duration: Infinity, action: { label: deps.t('cards.eject'), onClick: () => cards.forEach((path) => deps.ejectCard(path)) } }
          : {}),
      });
    }),
  ];
  return () => {
    stops.forEach((stop) => stop());
    for (const entry of folders.values()) if (entry.refreshTimer) clearTimeout(entry.refreshTimer);
  };
}

/**
 * Starts the ingest of `options`; its course arrives as ingest events. A
 * refusal before anything is copied (no room, a source that cannot be read)
 * is shown as an error toast.
 */
export async function startIngest(options: IngestOptions, invoke: Invoke = bridgeInvoke, t?: Translate): Promise<void> {
  try {
    await invoke('start_ingest', { options });
  } catch (error) {
    const text = errorText(error);
    console.error('The ingest failed:', text);
    toast.error(t ? t('ingest.failedTitle') : 'Ingest failed', { description: text });
  }
}
