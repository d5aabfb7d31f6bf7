// The ingest while it runs: a task per source in the task center, the
// destination folder added to the library and opened when its first file
// lands, scanned again as more files land (previews follow each scan), and
// the summary at the end.
import { invoke as bridgeInvoke, type Invoke, type Listen } from '../../bridge';
import { toast } from '../../components/toast';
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
}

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
 * While a scan of a folder runs, files that land in it wait for one more
 * scan after it.
 */
export function startIngestWork(deps: IngestWorkDeps): () => void {
  const folders = new Map<string, { id: string | null; scanning: boolean; again: boolean }>();
  let opened = false;

  const scan = (path: string) => {
    const entry = folders.get(path);
    if (!entry?.id) return;
    if (entry.scanning) {
      entry.again = true;
      return;
    }
    entry.scanning = true;
    entry.again = false;
    deps
      .invoke('start_folder_scan', { folderId: entry.id })
      .catch((error: unknown) => console.warn(`The scan of ${path} failed:`, error))
      .finally(() => {
        entry.scanning = false;
        if (entry.again) scan(path);
      });
  };

  const landed = (path: string) => {
    const folder = folderOf(path);
    const known = folders.get(folder);
    if (known) return scan(folder);
    const entry = { id: null as string | null, scanning: true, again: false };
    folders.set(folder, entry);
    deps.invoke('import_library_folder', { path: folder }).then(
      (record) => {
        entry.id = record.id;
        entry.scanning = false;
        if (!opened) {
          opened = true;
          deps.openFolder(record);
        }
        scan(folder);
      },
      (error: unknown) => console.warn(`Cannot add ${folder} to the library:`, error),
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
      for (const folder of folders.keys()) scan(folder);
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
  return () => stops.forEach((stop) => stop());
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
