import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DragDropEvent, FileStatus } from '../../bridge';
import { PAIRING_START, usePairingStore } from '../../stores/pairing';
import { handleFolderDrag, type DropSurface } from './folderDrop';
import { fakePairingDeps, SCAN } from './testing';

const state = () => usePairingStore.getState();

// At ratio 2: the RAW zone spans physical x 200–800, the JPEG zone 848–1448, y 400–760.
const SURFACE: DropSurface = {
  rects: () => ({
    raw: { left: 100, top: 200, right: 400, bottom: 380 },
    jpeg: { left: 424, top: 200, right: 724, bottom: 380 },
  }),
  devicePixelRatio: () => 2,
};
const OVER_JPEG = { x: 1000, y: 500 };
const IN_GAP = { x: 824, y: 500 };

const DIRECTORY: FileStatus = { isFile: false, isDirectory: true, size: 0, modifiedMs: 0 };
const FILE: FileStatus = { isFile: true, isDirectory: false, size: 10, modifiedMs: 0 };

/** Dependencies whose file status knows `entries`; other paths cannot be read. */
function depsWithFiles(entries: Record<string, FileStatus>) {
  const deps = fakePairingDeps();
  vi.mocked(deps.fakes.fs.stat).mockImplementation(async (path) => {
    if (path in entries) return entries[path]!;
    throw new Error(`Permission denied: ${path}`);
  });
  return deps;
}

beforeEach(() => usePairingStore.setState(PAIRING_START));

describe('hovering', () => {
  it.each([
    ['enter over the JPEG zone', { type: 'enter', paths: ['/a'], position: OVER_JPEG }, 'jpeg'],
    ['over the RAW zone edge', { type: 'over', position: { x: 800, y: 760 } }, 'raw'],
    ['over the gap', { type: 'over', position: IN_GAP }, null],
    ['leave', { type: 'leave' }, null],
  ] as [string, DragDropEvent, string | null][])('%s sets the drop target to %s', async (_, event, zone) => {
    usePairingStore.setState({ dropTarget: 'raw' });
    await handleFolderDrag(fakePairingDeps(), SURFACE, event);
    expect(state().dropTarget).toBe(zone);
  });

  it('only clears the drop target away from the folder step', async () => {
    usePairingStore.setState({ dropTarget: 'jpeg' });
    state().showScan(SCAN);
    const deps = depsWithFiles({ '/shoot': DIRECTORY });
    for (const event of [
      { type: 'over', position: OVER_JPEG },
      { type: 'drop', paths: ['/shoot'], position: OVER_JPEG },
    ] as DragDropEvent[]) {
      await handleFolderDrag(deps, SURFACE, event);
      expect(state()).toMatchObject({ dropTarget: null, jpegDir: '', step: 1 });
    }
  });
});

describe('dropping', () => {
  it('takes the first dropped directory, skipping files and unreadable paths', async () => {
    const deps = depsWithFiles({ '/a.jpg': FILE, '/b.jpg': FILE, '/shoot/jpeg': DIRECTORY, '/other': DIRECTORY });
    usePairingStore.setState({ dropTarget: 'jpeg' });
    await handleFolderDrag(deps, SURFACE, {
      type: 'drop',
      paths: ['/a.jpg', '/locked', '/b.jpg', '/shoot/jpeg', '/other'],
      position: OVER_JPEG,
    });
    expect(state()).toMatchObject({ jpegDir: '/shoot/jpeg', rawDir: '', dropTarget: null });
    expect(deps.toast.error).not.toHaveBeenCalled();
  });

  it('refuses a drop of files only', async () => {
    const deps = depsWithFiles({ '/a.jpg': FILE, '/b.jpg': FILE });
    await handleFolderDrag(deps, SURFACE, { type: 'drop', paths: ['/a.jpg', '/b.jpg'], position: OVER_JPEG });
    expect(deps.toast.error).toHaveBeenCalledWith('pairing.toast.dropNotDir');
    expect(state().jpegDir).toBe('');
  });

  it('ignores a drop in the gap', async () => {
    const deps = depsWithFiles({ '/shoot': DIRECTORY });
    await handleFolderDrag(deps, SURFACE, { type: 'drop', paths: ['/shoot'], position: IN_GAP });
    expect(state()).toMatchObject({ rawDir: '', jpegDir: '' });
    expect(deps.fakes.fs.stat).not.toHaveBeenCalled();
    expect(deps.toast.error).not.toHaveBeenCalled();
  });
});
