import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../components/toast';
import { createStrings } from '../../i18n/setup';
import type { Translate } from '../../i18n/translate';
import type { LibraryFolder } from '../../records/library';
import { useTaskStore } from '../../stores/tasks';
import { fakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { folder } from '../../testing/records';
import { cancelTask } from '../frame/cancelTask';
import { useCardStore } from './cardStore';
import { folderOf, ingestTaskId, progressText, startIngestWork } from './runIngest';
import { summaryLines } from './summary';

vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));

const strings = createStrings('en');
const t = strings.t.bind(strings) as unknown as Translate;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const started = {
  ingest_id: 'i1',
  sources: [
    { path: '/media/EOS_DIGITAL', label: 'EOS_DIGITAL' },
    { path: '/media/B', label: '' },
  ],
};
const summary = {
  ingest_id: 'i1',
  copied: 4,
  skipped: 2,
  duplicates: 1,
  verified: 8,
  failed: [] as { file: string; reason: string }[],
  sources: [
    { path: '/media/EOS_DIGITAL', label: 'EOS_DIGITAL', state: 'completed', message: null, filesDone: 3, filesTotal: 3 },
    { path: '/media/B', label: 'B', state: 'completed', message: null, filesDone: 1, filesTotal: 1 },
  ],
  cancelled: false,
  destination: '/photos',
};

describe('the ingest while it runs', () => {
  let backend: FakeBackend;
  let opened: LibraryFolder[];
  let ejected: string[];
  // Resolves the scan that is running, so that a test decides when it ends.
  let endScan: (() => void)[];

  beforeEach(() => {
    vi.mocked(toast.success).mockClear();
    vi.mocked(toast.warning).mockClear();
    useTaskStore.setState({ tasks: [] });
    backend = fakeBackend();
    opened = [];
    ejected = [];
    useCardStore.setState({ cards: [] });
    endScan = [];
    backend.on('import_library_folder', ({ path }) => folder(`f:${String(path)}`, { rootPath: String(path) }));
    backend.on('start_folder_scan', () => new Promise<null>((resolve) => endScan.push(() => resolve(null))));
    backend.on('cancel_ingest', () => null);
    startIngestWork({ invoke: backend.invoke as never, listen: backend.listen as never, t, openFolder: (record) => opened.push(record), ejectCard: (path) => ejected.push(path) });
    backend.emit('ingest://started', started);
  });

  const land = (path: string) => backend.emit('ingest://file', { ingest_id: 'i1', source: 0, path, backup_path: null });
  const scans = () => backend.callsOf('start_folder_scan').map((args) => args.folderId);

  it('adds a task per source, named by its label or its folder', () => {
    expect(useTaskStore.getState().tasks.map((task) => [task.id, task.kind, task.title, task.status])).toEqual([
      ['ingest-i1-0', 'ingest', 'Ingest EOS_DIGITAL', 'running'],
      ['ingest-i1-1', 'ingest', 'Ingest B', 'running'],
    ]);
  });

  it('shows files, bytes, rate and time left of each source', () => {
    backend.emit('ingest://progress', {
      ingest_id: 'i1', source: 1, label: 'B', files_done: 3, files_total: 10,
      bytes_done: 75_000_000, bytes_total: 250_000_000, mb_per_s: 88.4, seconds_left: 130,
    });
    const task = useTaskStore.getState().tasks.find((entry) => entry.id === ingestTaskId('i1', 1));
    expect(task).toMatchObject({ processed: 3, total: 10, currentFile: '75 MB of 250 MB · 88 MB/s · 3 min left' });
  });

  it('opens the destination folder with the first file and scans it once more for files that land during a scan', async () => {
    land('/photos/2027/2027-01-04 derby/IMG_0001.CR3');
    await flush();
    expect(opened.map((record) => record.rootPath)).toEqual(['/photos/2027/2027-01-04 derby']);
    expect(scans()).toEqual(['f:/photos/2027/2027-01-04 derby']);
    land('/photos/2027/2027-01-04 derby/IMG_0002.CR3');
    land('/photos/2027/2027-01-04 derby/IMG_0003.CR3');
    await flush();
    expect(scans()).toHaveLength(1);
    endScan.shift()?.();
    await flush();
    expect(scans()).toHaveLength(2);
    expect(backend.callsOf('import_library_folder')).toHaveLength(1);
  });

  it('adds a second dated folder to the library without opening it', async () => {
    land('/photos/2027/2027-01-03 derby/A.JPG');
    await flush();
    land('/photos/2027/2027-01-04 derby/B.JPG');
    await flush();
    expect(backend.callsOf('import_library_folder').map((args) => args.path)).toEqual([
      '/photos/2027/2027-01-03 derby',
      '/photos/2027/2027-01-04 derby',
    ]);
    expect(opened).toHaveLength(1);
  });

  it('ends each source task, fails a stopped one with its reason and shows the summary', () => {
    backend.emit('ingest://completed', {
      ...summary,
      failed: [{ file: '/media/B/DCIM/100CANON/IMG_9.CR3', reason: 'The card was removed' }],
      sources: [summary.sources[0], { ...summary.sources[1], state: 'stopped', message: 'The card was removed' }],
    });
    expect(useTaskStore.getState().tasks.map((task) => [task.status, task.error])).toEqual([
      ['completed', undefined],
      ['failed', 'The card was removed'],
    ]);
    expect(toast.warning).toHaveBeenCalledWith('Ingest finished', {
      description: [
        '4 copied, 2 skipped as already ingested, 1 duplicates, 8 verified, 1 failed',
        'B stopped: The card was removed',
        'IMG_9.CR3: The card was removed',
      ].join('\n'),
    });
  });

  it('offers "Eject card" at the end for a source that is a mounted card', () => {
    useCardStore.setState({ cards: [{ path: '/media/EOS_DIGITAL', label: 'EOS_DIGITAL', device: '/dev/sdb1' }] });
    backend.emit('ingest://completed', summary);
    const options = vi.mocked(toast.success).mock.calls[0]?.[1] as { action: { label: string; onClick(): void } };
    expect(options.action.label).toBe('Eject card');
    options.action.onClick();
    expect(ejected).toEqual(['/media/EOS_DIGITAL']);
  });

  it('cancels the whole ingest from the task of one source', () => {
    const task = useTaskStore.getState().tasks[1]!;
    cancelTask(task, backend.invoke as never);
    expect(backend.callsOf('cancel_ingest')).toEqual([{ ingestId: 'i1' }]);
    backend.emit('ingest://completed', { ...summary, cancelled: true });
    expect(useTaskStore.getState().tasks.map((entry) => entry.status)).toEqual(['completed', 'cancelled']);
    expect(toast.success).toHaveBeenCalledWith('Ingest cancelled', expect.anything());
  });
});

describe('the ingest texts', () => {
  it.each([
    ['/photos/a/b.jpg', '/photos/a'],
    ['C:\\Photos\\b.jpg', 'C:\\Photos'],
  ])('finds the folder of %s', (path, expected) => expect(folderOf(path)).toBe(expected));

  it.each([
    [{ bytes_done: 0, bytes_total: 1_000_000, mb_per_s: 0, seconds_left: null }, '0 B of 1 MB'],
    [{ bytes_done: 500_000, bytes_total: 1_000_000, mb_per_s: 90, seconds_left: 4.4 }, '500 KB of 1 MB · 90 MB/s · 4 s left'],
  ])('says the progress of %o', (progress, text) => expect(progressText(t, progress)).toBe(text));

  it('names five failed files and counts the rest', () => {
    const failed = Array.from({ length: 7 }, (_, i) => ({ file: `/c/IMG_${i}.CR3`, reason: 'unreadable' }));
    const lines = summaryLines(t, { ...summary, failed } as never);
    expect(lines.slice(1)).toEqual([...failed.slice(0, 5).map((f) => `${f.file.slice(3)}: unreadable`), 'and 2 more']);
  });
});
