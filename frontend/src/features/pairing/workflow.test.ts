import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PAIRING_START, usePairingStore } from '../../stores/pairing';
import { useTaskStore } from '../../stores/tasks';
import { fakePairingDeps, SCAN } from './testing';
import { chooseFolder, copyMatched, openOutputFolder, PAIR_SCAN_TASK, startMatching } from './workflow';

const state = () => usePairingStore.getState();
const scanTask = () => useTaskStore.getState().tasks.find((task) => task.id === PAIR_SCAN_TASK);

beforeEach(() => {
  usePairingStore.setState(PAIRING_START);
  useTaskStore.setState({ tasks: [] });
});

describe('choosing a folder', () => {
  it('asks with the titled picker and puts the choice in the zone', async () => {
    const deps = fakePairingDeps();
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/shoot/raw');
    await chooseFolder(deps, 'raw');
    expect(deps.fakes.dialog.pickFolder).toHaveBeenCalledWith('pairing.selectDir');
    expect(state()).toMatchObject({ rawDir: '/shoot/raw', jpegDir: '' });
  });

  it('keeps the zone when the picker is cancelled', async () => {
    usePairingStore.setState({ jpegDir: '/old' });
    await chooseFolder(fakePairingDeps(), 'jpeg');
    expect(state().jpegDir).toBe('/old');
  });
});

describe('start matching', () => {
  it.each([
    ['', '/jpeg', 'pairing.selectBoth'],
    ['/raw', '', 'pairing.selectBoth'],
    ['/same', '/same', 'pairing.dirsMustDiffer'],
  ])('refuses %j and %j before any command', async (rawDir, jpegDir, message) => {
    usePairingStore.setState({ rawDir, jpegDir });
    const deps = fakePairingDeps();
    await startMatching(deps);
    expect(deps.toast.error).toHaveBeenCalledWith(message);
    expect(deps.invoke).not.toHaveBeenCalled();
    expect(scanTask()).toBeUndefined();
    expect(state().step).toBe(0);
  });

  it('runs the scan under the pair-scan task and shows the results', async () => {
    usePairingStore.setState({ rawDir: '/raw', jpegDir: '/jpeg', direction: 'raw_to_jpeg' });
    let resolve!: (value: unknown) => void;
    const deps = fakePairingDeps(() => new Promise((r) => (resolve = r)));
    const running = startMatching(deps);
    expect(state().loading).toBe(true);
    expect(scanTask()).toMatchObject({ kind: 'scan', title: 'pairing.taskScan', status: 'running', processed: 0, total: 0 });
    expect(deps.invoke).toHaveBeenCalledWith('scan_pair_matches', { rawDir: '/raw', jpegDir: '/jpeg', direction: 'raw_to_jpeg' });
    resolve(SCAN);
    await running;
    expect(scanTask()).toMatchObject({ status: 'completed', processed: 1, total: 1 });
    expect(state()).toMatchObject({ step: 1, scanResult: SCAN, loading: false });
  });

  it('keeps step 0 and the folders when the scan fails, failing the task with the error text', async () => {
    usePairingStore.setState({ rawDir: '/raw', jpegDir: '/gone' });
    const deps = fakePairingDeps(() => Promise.reject('Directory not found: /gone'));
    await startMatching(deps);
    expect(deps.toast.error).toHaveBeenCalledWith('pairing.toast.scanFailed', { description: 'Directory not found: /gone' });
    expect(scanTask()).toMatchObject({ status: 'failed', error: 'Directory not found: /gone' });
    expect(state()).toMatchObject({ step: 0, rawDir: '/raw', jpegDir: '/gone', loading: false, scanResult: null });
  });

  it('drops the answer of a scan overtaken by a direction change', async () => {
    usePairingStore.setState({ rawDir: '/raw', jpegDir: '/jpeg' });
    let resolve!: (value: unknown) => void;
    const running = startMatching(fakePairingDeps(() => new Promise((r) => (resolve = r))));
    state().setDirection('raw_to_jpeg');
    resolve(SCAN);
    await running;
    expect(state()).toMatchObject({ step: 0, scanResult: null, loading: false, direction: 'raw_to_jpeg' });
  });
});

describe('copying the matched files', () => {
  const COPY = { copied: 2, skipped: 0, failed: 0, targetDir: '/out' };

  function atResults(scan = SCAN) {
    usePairingStore.setState({ rawDir: '/raw', jpegDir: '/jpeg' });
    state().showScan(scan);
  }

  it('copies the matched paths into the chosen folder and shows the summary', async () => {
    atResults();
    const deps = fakePairingDeps(() => COPY);
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/out');
    await copyMatched(deps);
    expect(deps.fakes.dialog.pickFolder).toHaveBeenCalledWith('pairing.selectOutputDir');
    expect(deps.invoke).toHaveBeenCalledWith('copy_matched_files', { filePaths: ['/raw/a.cr3', '/raw/c.nef'], targetDir: '/out' });
    expect(deps.toast.success).toHaveBeenCalledWith('pairing.toast.copySuccess:2');
    expect(state()).toMatchObject({ step: 2, copyResult: COPY, loading: false });
    expect(scanTask()).toBeUndefined();
  });

  it('says how many files were saved under a "_copy" name', async () => {
    atResults();
    const deps = fakePairingDeps(() => ({ ...COPY, renamed: 1 }));
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/out');
    await copyMatched(deps);
    expect(deps.toast.success).toHaveBeenCalledWith('pairing.toast.copySuccess:2', {
      description: 'toast.success.exportRenamed:1',
    });
  });

  it('a copy with failures names how many and why instead of a success', async () => {
    atResults();
    const partial = { ...COPY, copied: 1, failed: 1, firstError: 'c.nef: File not found' };
    const deps = fakePairingDeps(() => partial);
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/out');
    await copyMatched(deps);
    expect(deps.toast.success).not.toHaveBeenCalled();
    expect(deps.toast.error).toHaveBeenCalledWith('toast.error.copiesFailed:1', { description: 'c.nef: File not found' });
    expect(state()).toMatchObject({ step: 2, copyResult: partial });
  });

  it('does nothing when no output folder is chosen', async () => {
    atResults();
    const deps = fakePairingDeps(() => COPY);
    await copyMatched(deps);
    expect(deps.invoke).not.toHaveBeenCalled();
    expect(state().step).toBe(1);
  });

  it('does not copy a scan without matches', async () => {
    atResults({ ...SCAN, matchedCount: 0, missingCount: 1, items: [SCAN.items[1]!] });
    const deps = fakePairingDeps(() => COPY);
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/out');
    await copyMatched(deps);
    expect(deps.fakes.dialog.pickFolder).not.toHaveBeenCalled();
    expect(deps.invoke).not.toHaveBeenCalled();
  });

  it('stays on the results when the copy fails', async () => {
    atResults();
    const deps = fakePairingDeps(() => Promise.reject('Target is not writable'));
    vi.mocked(deps.fakes.dialog.pickFolder).mockResolvedValue('/readonly');
    await copyMatched(deps);
    expect(deps.toast.error).toHaveBeenCalledWith('pairing.toast.copyFailed', { description: 'Target is not writable' });
    expect(state()).toMatchObject({ step: 1, copyResult: null, loading: false });
  });
});

describe('opening the output folder', () => {
  it('reveals the path, and says so when that fails', async () => {
    const deps = fakePairingDeps(() => Promise.reject('No file manager'));
    await openOutputFolder(deps, '/out');
    expect(deps.invoke).toHaveBeenCalledWith('reveal_in_file_manager', { path: '/out' });
    expect(deps.toast.error).toHaveBeenCalledWith('toast.error.revealFailed', { description: 'No file manager' });
  });
});
