// What the culling workflow does with each back-end event: scan and preview
// progress become tasks, finished previews are merged into the loaded photos,
// stored ratings patch what the page shows.
import type { QueryClient } from '@tanstack/react-query';
import type { TFunction } from 'i18next';
import type { Listen, Unlisten } from '../../../bridge';
import { failedCopyTask } from '../../../lib/copyFailures';
import { formatSize } from '../../../lib/formatSize';
import type { CullingStore, PreviewResult } from '../../../stores/culling';
import type { Task, TaskState } from '../../../stores/tasks';
import { fileProblemOf } from './fileChecks';
import { scanSummary } from './scanSummary';
import { patchFromRatingChange } from './ratingPatch';

export interface EventDeps {
  store: CullingStore;
  tasks: () => TaskState;
  client: QueryClient;
  listen: Listen;
  toastSuccess: (title: string, description?: string) => void;
  toastWarning?: (title: string, description?: string) => void;
  t: TFunction;
  /** Runs `run` soon, once for a burst of events (the next frame in the page). */
  defer?: (run: () => void) => void;
  /**
   * A scan found no photo in a folder that had none before; given, it says
   * so in place of the scan's toast (a memory card's photos lie deeper).
   */
  onNothingFound?: (folderId: string) => void;
  /** A preview could not read its photo's file (`gone`: it is not there): the file is to be looked at again. */
  recheckFile?: (assetId: string, gone: boolean) => void;
}

interface PipelineProgress {
  completed: number;
  pending: number;
  total?: number;
}

const runningPreviews = (tasks: TaskState) =>
  tasks.tasks.filter((task) => task.kind === 'preview' && task.status === 'running');

/** Preview task fields after a `pipeline://progress` event. */
export function previewProgress(task: Task, { completed, pending, total }: PipelineProgress): Partial<Task> {
  return {
    total: total ?? Math.max(task.total, completed + pending),
    processed: completed,
    status: pending === 0 && completed > 0 ? 'completed' : 'running',
  };
}

/**
 * Reloads every photo query after a scan. A list whose first load is still
 * on its way was read before the scan's rows were stored; an invalidation
 * alone would keep that load (a query without data joins its running fetch),
 * so it is cancelled first and then loaded anew.
 */
export async function reloadAssets(client: QueryClient): Promise<void> {
  await client.cancelQueries({ queryKey: ['assets', 'list'] });
  await client.invalidateQueries({ queryKey: ['assets'] });
}

/** Subscribes to every event the culling workflow follows; returns the function that stops them all. */
export function listenToCullingEvents({
  store,
  tasks,
  client,
  listen,
  toastSuccess,
  toastWarning = toastSuccess,
  t,
  defer = (run) => void requestAnimationFrame(run),
  onNothingFound,
  recheckFile,
}: EventDeps): Unlisten {
  const culling = () => store.getState();
  // A folder's previews arrive as one event each, often thousands in a burst:
  // they are merged into the store together, once per frame. Any other
  // preview event first applies what is waiting, so the order holds.
  let ready: PreviewResult[] = [];
  const applyReady = () => {
    if (ready.length === 0) return;
    const results = ready;
    ready = [];
    culling().applyPreviewsReady(results);
  };
  // EXIF records arrive with the previews, one event each: a frame's worth
  // marks stale only the records the page has read, in one pass over them.
  const exifReady = new Set<string>();
  const applyExifReady = () => {
    if (exifReady.size === 0) return;
    const stale = (queryKey: readonly unknown[]) => queryKey[3] === 'exif' && exifReady.has(queryKey[2] as string);
    void client.invalidateQueries({ queryKey: ['assets', 'detail'], predicate: (query) => stale(query.queryKey) });
    exifReady.clear();
  };
  // Scan progress comes every ten files, a thousand events for a large
  // folder: only the latest of each folder in a frame is drawn. A scan's
  // start and end apply what is waiting first, so the order holds.
  const progress = new Map<string, { processed: number; currentFile?: string }>();
  const applyProgress = () => {
    for (const [folderId, { processed, currentFile }] of progress) {
      culling().setScanProgress({ processed, total: 0, currentFile });
      tasks().updateTask(folderId, { processed, currentFile });
    }
    progress.clear();
  };
  const stops: Unlisten[] = [
    listen('scan://started', ({ folder_id }) => {
      applyProgress();
      culling().setIsScanning(true);
      culling().setScanProgress({ processed: 0, total: 0 });
      culling().setSkippedUnreadableNames(0);
      culling().setSkippedUnsupported(0);
      culling().setRatingsFromSidecars(0);
      tasks().addTask({ id: folder_id, kind: 'scan', title: t('task.scan'), status: 'running', processed: 0, total: 0 });
    }),
    listen('scan://progress', ({ folder_id, processed, current_file }) => {
      if (progress.size === 0) defer(applyProgress);
      progress.set(folder_id, { processed, currentFile: current_file });
    }),
    listen('scan://completed', (scan) => {
      const { folder_id, total_count, skipped_unreadable_names, skipped_unsupported, ratings_from_sidecars } = scan;
      applyProgress();
      culling().setIsScanning(false);
      culling().setScanProgress(null);
      culling().setSkippedUnreadableNames(skipped_unreadable_names ?? 0);
      culling().setSkippedUnsupported(skipped_unsupported ?? 0);
      culling().setRatingsFromSidecars(ratings_from_sidecars ?? 0);
      if (culling().activeFolderId === null) culling().setActiveFolderId(folder_id);
      void client.invalidateQueries({ queryKey: ['folders'] });
      void reloadAssets(client);
      tasks().updateTask(folder_id, { status: 'completed', processed: total_count, total: total_count });
      if (total_count === 0 && onNothingFound) onNothingFound(folder_id);
      else toastSuccess(t('toast.success.scanComplete'), scanSummary(scan, t));
    }),
    listen('ratings://changed', (changed) => patchFromRatingChange(store, client, changed)),
    // Ratings the cameras stored arrive with the previews, after the scan:
    // they join the count of ratings taken from sidecars in the dock's notice.
    listen('ratings://from-camera', ({ count }) => {
      culling().setRatingsFromSidecars(culling().ratingsFromSidecars + count);
      void client.invalidateQueries({ queryKey: ['folders'] });
      void client.invalidateQueries({ queryKey: ['assets'] });
    }),
    listen('pipeline://started', ({ folder_id, total }) => {
      tasks().addTask({
        id: `preview-${folder_id}`,
        kind: 'preview',
        title: t('task.preview'),
        status: 'running',
        processed: 0,
        total,
      });
    }),
    listen('pipeline://progress', (progress) => {
      for (const task of runningPreviews(tasks())) tasks().updateTask(task.id, previewProgress(task, progress));
    }),
    listen('pipeline://completed', ({ completed, total }) => {
      for (const task of runningPreviews(tasks()))
        tasks().updateTask(task.id, { status: 'completed', processed: completed, total: total || completed });
    }),
    listen('preview://ready', ({ asset_id, thumbnail_path, preview_path }) => {
      if (ready.length === 0) defer(applyReady);
      const paths = { thumbnailCachePath: thumbnail_path || undefined, previewCachePath: preview_path || undefined };
      ready.push([asset_id, paths]);
    }),
    listen('preview://failed', ({ asset_id, error }) => {
      applyReady();
      culling().applyPreviewFailed(asset_id, error);
      const problem = fileProblemOf(error);
      if (problem) recheckFile?.(asset_id, problem === 'gone');
    }),
    listen('preview://cache-cleared', () => {
      applyReady();
      culling().clearPreviewCaches();
      void client.invalidateQueries({ queryKey: ['assets'] });
    }),
    listen('preview://evicted', ({ asset_ids }) => {
      applyReady();
      culling().clearPreviewCaches(asset_ids);
    }),
    listen('exif://ready', ({ asset_id }) => {
      if (exifReady.size === 0) defer(applyExifReady);
      exifReady.add(asset_id);
    }),
    listen('export://progress', ({ folder_id, copied, total }) => {
      tasks().updateTask(`export-${folder_id}`, { processed: copied, total });
    }),
    listen('export://completed', ({ folder_id, copied, failed_count, first_error, failed_files }) => {
      const done = failed_count
        ? failedCopyTask({ failed: failed_count, firstError: first_error, files: failed_files }, t)
        : { status: 'completed' as const, total: copied };
      tasks().updateTask(`export-${folder_id}`, { processed: copied, ...done });
    }),
    // Said once per pause: the previews wait for room, the ratings go on.
    listen('pipeline://paused', ({ free_bytes, folder }) => {
      toastWarning(t('toast.warning.previewsPaused'), t('toast.warning.previewsPausedDesc', { size: formatSize(free_bytes), folder }));
    }),
    listen('pipeline://resumed', () => toastSuccess(t('toast.success.previewsResumed'))),
  ];
  return () => {
    stops.forEach((stop) => stop());
    applyProgress();
    applyReady();
    applyExifReady();
  };
}
