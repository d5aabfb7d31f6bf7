import { beforeEach, describe, expect, it, vi } from 'vitest';
import { sampleSelection } from '../../../stores/clientSelection.testing';
import { useTaskStore } from '../../../stores/tasks';
import { exportClientPicks, matchClientPicks, type SelectionMatchRow } from './exportClientPicks';

const found = (name: string, path: string): SelectionMatchRow => ({
  requestedFileName: name,
  stem: name.replace(/\.[^.]*$/, ''),
  found: true,
  matchedPath: path,
  matchedFileName: path.split('/').pop()!,
  mediaType: 'raw',
  sizeBytes: 25_000_000,
});
const missing = (name: string): SelectionMatchRow => ({
  requestedFileName: name,
  stem: name,
  found: false,
  matchedPath: null,
  matchedFileName: null,
  mediaType: null,
  sizeBytes: null,
});

const ROWS = [found('A.jpg', '/photos/A.NEF'), missing('B.jpg'), found('C.jpg', '/photos/C.NEF'), { ...found('D.jpg', ''), matchedPath: null }];

/** A back end answering each command from `answers` (an Error rejects with its message, as commands do). */
function backend(answers: Record<string, unknown>) {
  const calls: [string, object | undefined][] = [];
  const run = async <T,>(command: string, args?: object): Promise<T> => {
    calls.push([command, args]);
    const answer = answers[command];
    if (answer instanceof Error) throw answer.message;
    return answer as T;
  };
  return Object.assign(run, { calls });
}

beforeEach(() => {
  useTaskStore.setState({ tasks: [] });
});

describe('matching the client picks', () => {
  it('asks for the names in the folder and ticks the found rows with a path', async () => {
    const run = backend({ match_selection_sources: ROWS });
    const { rows, ticked } = await matchClientPicks(run, 'f1', ['A.jpg', 'B.jpg', 'C.jpg', 'D.jpg']);
    expect(run.calls).toEqual([['match_selection_sources', { folderId: 'f1', fileNames: ['A.jpg', 'B.jpg', 'C.jpg', 'D.jpg'] }]]);
    expect(rows).toBe(ROWS);
    expect([...ticked]).toEqual([0, 2]);
  });

  it('gives no rows when matching fails', async () => {
    expect(await matchClientPicks(backend({ match_selection_sources: new Error('no db') }), 'f1', ['A.jpg'])).toEqual({ rows: [], ticked: new Set() });
  });
});

describe('exporting the ticked originals', () => {
  const toasts = () => ({ success: vi.fn(), error: vi.fn() });

  it('copies the ticked found rows in list order and reports the copied count', async () => {
    const run = backend({ export_selection_sources: { copied: 1, skipped: 1, missing: 0, targetDir: '/out' } });
    const shown = toasts();
    const done = await exportClientPicks({ run, tasks: useTaskStore, toasts: shown, now: () => 42 }, ROWS, new Set([2, 1, 0, 3]), '/out');
    expect(done).toBe(true);
    expect(run.calls).toEqual([['export_selection_sources', { sourcePaths: ['/photos/A.NEF', '/photos/C.NEF'], targetDir: '/out' }]]);
    expect(useTaskStore.getState().tasks).toMatchObject([
      { id: 'export-selection-42', kind: 'export', title: 'Export client picks', status: 'completed', processed: 1, total: 2 },
    ]);
    expect(shown.success).toHaveBeenCalledWith('Export complete: 1 file', {});
  });

  it('copies that failed fail the task and are told with how many and why', async () => {
    const shown = toasts();
    const run = backend({
      export_selection_sources: { copied: 1, skipped: 0, missing: 0, failed: 1, firstError: 'C.NEF: No space left on device', targetDir: '/out' },
    });
    expect(await exportClientPicks({ run, tasks: useTaskStore, toasts: shown }, ROWS, new Set([0, 2]), '/out')).toBe(false);
    expect(useTaskStore.getState().tasks[0]).toMatchObject({
      status: 'failed',
      processed: 1,
      error: '1 file could not be copied: C.NEF: No space left on device',
    });
    expect(shown.success).not.toHaveBeenCalled();
    expect(shown.error).toHaveBeenCalledWith('1 file could not be copied', { description: 'C.NEF: No space left on device' });
  });

  it('fails the task and keeps the dialog open when the export fails', async () => {
    const shown = toasts();
    const run = backend({ export_selection_sources: new Error('Target folder is not writable') });
    expect(await exportClientPicks({ run, tasks: useTaskStore, toasts: shown }, ROWS, new Set([0]), '/ro')).toBe(false);
    expect(useTaskStore.getState().tasks[0]).toMatchObject({ status: 'failed', error: 'Target folder is not writable' });
    expect(shown.error).toHaveBeenCalledWith('Export failed', { description: 'Target folder is not writable' });
  });
});

describe('comments.csv beside the exported originals', () => {
  const toasts = () => ({ success: vi.fn(), error: vi.fn() });
  const COPIED = { copied: 2, skipped: 0, missing: 0, targetDir: '/out' };
  const commented = sampleSelection({
    photos: ['A', 'B', 'C', 'D'].map((stem) => ({ id: stem, fileName: `${stem}.jpg`, previewUrl: `https://proof.example/${stem}` })),
    people: [{ name: 'Anna', photoIds: ['A', 'B'], unsureIds: ['C'] }],
    comments: [{ photoId: 'A', person: 'Anna', text: '=print, big' }],
  });

  it('names the exported files, keeps the online names of the others and is written without replacing a file', async () => {
    const run = backend({ export_selection_sources: COPIED, write_text_file: null });
    const shown = toasts();
    expect(await exportClientPicks({ run, tasks: useTaskStore, toasts: shown }, ROWS, new Set([0, 2]), '/out/', commented)).toBe(true);
    expect(run.calls[1]).toEqual([
      'write_text_file',
      {
        path: '/out/comments.csv',
        text: '\uFEFFfile name,person,pick,not sure,comment\r\nA.NEF,Anna,yes,no,"\'=print, big"\r\nB.jpg,Anna,yes,no,\r\nC.NEF,Anna,no,yes,\r\n',
      },
    ]);
    expect(shown.success).toHaveBeenCalledWith('Export complete: 2 files', { description: 'comments.csv written beside the files' });
  });

  it.each([
    ['an existing comments.csv is kept and told', new Error('FILE_EXISTS'), ['comments.csv is already in that folder and was left as it was', {}]],
    ['a failed write is told with its reason', new Error('No space left on device'), ['comments.csv could not be written', { description: 'No space left on device' }]],
  ])('%s; the copied files still count', async (_case, failure, toast) => {
    const run = backend({ export_selection_sources: COPIED, write_text_file: failure });
    const shown = toasts();
    expect(await exportClientPicks({ run, tasks: useTaskStore, toasts: shown }, ROWS, new Set([0, 2]), '/out', commented)).toBe(true);
    expect(shown.error).toHaveBeenCalledWith(...toast);
    expect(shown.success).toHaveBeenCalledWith('Export complete: 2 files', {});
    expect(useTaskStore.getState().tasks[0]).toMatchObject({ status: 'completed' });
  });

  it.each([
    ['a selection from before people', sampleSelection()],
    ['one unnamed client without comments or marks', sampleSelection({ people: [{ name: null, photoIds: ['ph1'], unsureIds: [] }], comments: [] })],
  ])('is not written for plain picks: %s', async (_case, plain) => {
    const run = backend({ export_selection_sources: COPIED });
    await exportClientPicks({ run, tasks: useTaskStore, toasts: toasts() }, ROWS, new Set([0]), '/out', plain);
    expect(run.calls.map(([command]) => command)).toEqual(['export_selection_sources']);
  });
});
