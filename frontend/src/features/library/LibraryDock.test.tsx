import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { toast } from '../../components/toast';
import { countsKey, FOLDERS_KEY } from '../../queries/culling';
import type { LibraryFolder } from '../../records/library';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { useTaskStore } from '../../stores/tasks';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { folder } from '../../testing/records';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { startWorkspaceRestore } from '../culling/logic/workspace';
import { FirstRunImport } from './FirstRunImport';
import { LibraryDock } from './LibraryDock';
import { PICKER_RETRY_MS } from './useImportFolder';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() } }));

let services: FakeServices;
let client: QueryClient;
let answers: Answers;
const sent = (command: string) => vi.mocked(invoke).mock.calls.filter(([name]) => name === command).map(([, args]) => args);

function showDock(folders: LibraryFolder[], expanded = true) {
  client.setQueryData(FOLDERS_KEY, folders);
  useUiStore.setState({ leftDockExpanded: expanded });
  return renderWithProviders(
    <QueryClientProvider client={client}>
      <LibraryDock />
    </QueryClientProvider>,
  );
}

type DragHandler = Parameters<FakeServices['dragDrop']['listen']>[0];

/** Shows the dock with its box at (0, 0)–(240, 600); `notify` sends a drag notification to every listener. */
function dockWithDrags(folders: LibraryFolder[], expanded = true) {
  const handlers = new Set<DragHandler>();
  vi.mocked(services.dragDrop.listen).mockImplementation((handler) => {
    handlers.add(handler);
    return () => {
      handlers.delete(handler);
    };
  });
  showDock(folders, expanded);
  const dock = screen.getByTestId('library-dock');
  dock.getBoundingClientRect = () => ({ left: 0, top: 0, right: 240, bottom: 600 }) as DOMRect;
  const notify = (event: Parameters<DragHandler>[0]) => act(() => handlers.forEach((handler) => handler(event)));
  return { dock, notify };
}

beforeEach(() => {
  services = fakeServices();
  setServices(services);
  useUiStore.setState(UI_START);
  useCullingStore.setState(cullingStart());
  useTaskStore.setState({ tasks: [] });
  client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  answers = { list_folders: () => [], start_folder_scan: () => null };
  answerCommands(vi.mocked(invoke), answers);
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
  vi.mocked(toast.info).mockReset();
});
afterEach(() => {
  setServices(unavailableServices);
  vi.useRealTimers();
});

describe('the library dock', () => {
  it('shows the empty library in both layouts', () => {
    showDock([], false);
    expect(screen.getByTestId('dock-global-progress').textContent).toBe('—');
    fireEvent.click(screen.getByRole('button', { name: 'Expand Folders' }));
    expect(screen.getByText('No folders imported')).toBeTruthy();
    expect(screen.getByText(/Global Progress/).textContent).toBe('Global Progress: —');
  });

  it('lists folders with their paths and counts and makes a clicked folder active', () => {
    showDock([
      folder('f1', { totalCount: 4, processedCount: 4 }),
      folder('f2', { totalCount: 0 }),
      folder('f3', { scanStatus: 'scanning' }),
      // Two folders of one name are told apart by their paths.
      folder('a', { displayName: 'DCIM', rootPath: '/cards/one/DCIM' }),
      folder('b', { displayName: 'DCIM', rootPath: '/cards/two/DCIM' }),
    ]);
    const rows = screen.getAllByRole('listitem').map((row) => row.textContent);
    expect(rows).toEqual(['f1/photos/f14/4', 'f2/photos/f2—', 'f3/photos/f3...', 'DCIM/cards/one/DCIM—', 'DCIM/cards/two/DCIM—']);
    expect(screen.getAllByTestId('folder-path').map((path) => path.textContent)).toContain('/cards/two/DCIM');
    expect(screen.getByTitle('/cards/two/DCIM').dataset.folderId).toBe('b');
    expect(screen.getByText(/Global Progress/).textContent).toBe('Global Progress: 1 / 5 Done');
    fireEvent.click(screen.getByTitle('/photos/f2'));
    expect(useCullingStore.getState().activeFolderId).toBe('f2');
  });

  it('says how many photos the open folder has, a RAW+JPEG pair counted once', () => {
    useCullingStore.setState({ activeFolderId: 'f1' });
    client.setQueryData(countsKey('f1'), { all: 200, none: 200, keep: 0, maybe: 0, reject: 0, pairs: 70 });
    showDock([folder('f1', { totalCount: 270 }), folder('f2', { totalCount: 3 })]);
    expect(screen.getAllByTestId('folder-photo-count').map((line) => line.textContent)).toEqual(['200 photos (70 RAW+JPEG)']);
    expect(screen.getAllByRole('listitem')[0]!.textContent).toContain('0/200');
  });

  it('leaves out the RAW+JPEG part of the photo count when the folder holds no pair', () => {
    useCullingStore.setState({ activeFolderId: 'f1' });
    client.setQueryData(countsKey('f1'), { all: 2, none: 2, keep: 0, maybe: 0, reject: 0, pairs: 0 });
    showDock([folder('f1', { totalCount: 2 })]);
    expect(screen.getAllByTestId('folder-photo-count').map((line) => line.textContent)).toEqual(['2 photos']);
  });

  it('rescans a folder from its menu: the scan of that folder starts, a failure is told', async () => {
    showDock([folder('f1'), folder('f2')]);
    fireEvent.contextMenu(screen.getByTitle('/photos/f2'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rescan folder' }));
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(sent('start_folder_scan')).toEqual([{ folderId: 'f2' }]));

    answers.start_folder_scan = () => {
      throw 'Not a directory: /photos/f1';
    };
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rescan folder' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Scan failed', { description: 'Not a directory: /photos/f1' }));
  });

  it.each([
    ['expanded', true, 'Import Folder'],
    ['collapsed', false, 'Import'],
  ])('imports from the %s dock, its control labelled, and opens the folder on every photo', async (_, expanded, label) => {
    // A folder already in the library comes back as the stored one.
    answers.select_library_folder = () => folder('f1');
    useCullingStore.setState({ activeFilter: 'keep' });
    showDock([folder('f1')], expanded);
    fireEvent.click(screen.getByRole('button', { name: label }));
    await waitFor(() => expect(useCullingStore.getState().activeFolderId).toBe('f1'));
    expect(useCullingStore.getState().activeFilter).toBe('all');
    expect(sent('start_folder_scan')).toEqual([{ folderId: 'f1' }]);
  });

  it('imports a picked folder: scan started, folder active, list reloaded', async () => {
    const picked = folder('new', { scanStatus: 'scanning' });
    answers.select_library_folder = () => picked;
    answers.start_folder_scan = () => new Promise(() => {});
    showDock([]);
    fireEvent.click(screen.getByRole('button', { name: 'Import Folder' }));
    fireEvent.click(screen.getByRole('button', { name: 'Import Folder' }));
    await waitFor(() => expect(useCullingStore.getState().activeFolderId).toBe('new'));
    expect(sent('select_library_folder')).toHaveLength(1);
    expect(sent('start_folder_scan')).toEqual([{ folderId: 'new' }]);
    await waitFor(() => expect(sent('list_folders')).toHaveLength(1));
  });

  it('shows a failed scan on its task and in a toast, and no scan as running', async () => {
    answers.select_library_folder = () => folder('gone');
    answers.start_folder_scan = () => {
      useTaskStore.getState().addTask({ id: 'gone', kind: 'scan', title: '', status: 'running', processed: 0, total: 0 });
      useCullingStore.setState({ isScanning: true, scanProgress: { processed: 0, total: 0 } });
      throw 'Cannot read folder /photos/gone: No such file or directory';
    };
    showDock([]);
    fireEvent.click(screen.getByRole('button', { name: 'Import Folder' }));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Scan failed', {
        description: 'Cannot read folder /photos/gone: No such file or directory',
      }),
    );
    expect(useTaskStore.getState().tasks).toEqual([
      expect.objectContaining({
        id: 'gone',
        status: 'failed',
        error: 'Cannot read folder /photos/gone: No such file or directory',
      }),
    ]);
    expect(useCullingStore.getState()).toMatchObject({ isScanning: false, scanProgress: null });
    expect(screen.queryByTestId('scan-progress')).toBeNull();
  });

  it.each([
    [1, 0, '1 file with an unreadable name was skipped'],
    [2, 0, '2 files with unreadable names were skipped'],
    [0, 1, '1 file of an unsupported type was skipped'],
    [1, 3, '1 file with an unreadable name was skipped3 files of unsupported types were skipped'],
  ])('tells how many files a scan skipped (%i unreadable names, %i unsupported) once, until dismissed', (unreadable, unsupported, text) => {
    useCullingStore.setState({ skippedUnreadableNames: unreadable, skippedUnsupported: unsupported });
    showDock([folder('f1')]);
    expect(screen.getAllByRole('status').map((notice) => notice.textContent)).toEqual([text]);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('status')).toBeNull();
    expect(useCullingStore.getState()).toMatchObject({ skippedUnreadableNames: 0, skippedUnsupported: 0 });
  });

  it('says nothing of skipped names after a scan that skipped none', () => {
    showDock([folder('f1')]);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('changes nothing when the picker is cancelled', async () => {
    answers.select_library_folder = () => null;
    showDock([]);
    fireEvent.click(screen.getByRole('button', { name: 'Import Folder' }));
    await waitFor(() => expect(sent('select_library_folder')).toHaveLength(1));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Import Folder' }) as HTMLButtonElement).disabled).toBe(false));
    expect(sent('start_folder_scan')).toEqual([]);
    expect(toast.error).not.toHaveBeenCalled();
    expect(useCullingStore.getState().activeFolderId).toBeNull();
  });

  it('shows the picker once more after a failure, then tells the error', async () => {
    vi.useFakeTimers();
    answers.select_library_folder = () => {
      throw 'dialog failed';
    };
    showDock([]);
    fireEvent.click(screen.getByRole('button', { name: 'Import Folder' }));
    await act(async () => vi.advanceTimersByTimeAsync(PICKER_RETRY_MS - 1));
    expect(sent('select_library_folder')).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(sent('select_library_folder')).toHaveLength(2);
    expect(toast.error).toHaveBeenCalledWith('Failed to import folder', { description: 'dialog failed' });
  });

  it('removes the active folder after confirmation', async () => {
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    answers.remove_folder_from_library = () => null;
    useCullingStore.setState({ activeFolderId: 'f1' });
    showDock([folder('f1', { displayName: '' })]);
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove from Library' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Folder removed from library'));
    expect(services.dialog.confirm).toHaveBeenCalledWith(
      'Remove "f1" from the library? Photos on disk will not be deleted.',
    );
    expect(sent('remove_folder_from_library')).toEqual([{ folderId: 'f1' }]);
    expect(useCullingStore.getState().activeFolderId).toBeNull();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('removes nothing when the user says no, and tells a failed removal', async () => {
    answers.remove_folder_from_library = () => {
      throw 'Database error: locked';
    };
    showDock([folder('f1')]);
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove from Library' }));
    await waitFor(() => expect(services.dialog.confirm).toHaveBeenCalled());
    expect(sent('remove_folder_from_library')).toEqual([]);
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove from Library' }));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Failed to remove folder', { description: 'Database error: locked' }),
    );
  });

  it.each([
    ['three missing, the user agrees', 3, true, 'Removed 3 missing photos', [{ folderId: 'f1' }]],
    ['one missing, the user says no', 1, false, null, []],
    ['none missing', 0, true, null, []],
  ])('"Remove missing photos" with %s', async (_, missing, yes, told, removed) => {
    vi.mocked(services.dialog.confirm).mockResolvedValue(yes);
    answers.count_missing_assets = () => ({ missing });
    answers.remove_missing_assets = () => ({ removed: missing });
    showDock([folder('f1', { displayName: 'Wedding' })]);
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove missing photos' }));
    await waitFor(() => expect(sent('count_missing_assets')).toEqual([{ folderId: 'f1' }]));
    await act(async () => {});
    expect(vi.mocked(services.dialog.confirm).mock.calls.map(([message]) => message)).toEqual(
      missing === 0
        ? []
        : [missing === 1 ? 'Remove 1 missing photo from the library? Its rating is lost.' : `Remove ${missing} missing photos from the library? Their ratings are lost.`],
    );
    expect(sent('remove_missing_assets')).toEqual(removed);
    expect(vi.mocked(toast.success).mock.calls.map(([text]) => text)).toEqual(told ? [told] : []);
    expect(vi.mocked(toast.info).mock.calls.map(([text]) => text)).toEqual(missing === 0 ? ['No missing photos in Wedding'] : []);
  });

  it('"Remove missing photos" tells a failure', async () => {
    answers.count_missing_assets = () => {
      throw 'DB lock error: busy';
    };
    showDock([folder('f1')]);
    fireEvent.contextMenu(screen.getByTitle('/photos/f1'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove missing photos' }));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Failed to remove missing photos', { description: 'DB lock error: busy' }),
    );
  });

  it('highlights while a drag is over it and clears on drop', () => {
    answers.import_library_folder = ({ path }) => {
      throw `Not a directory: ${path}`;
    };
    const { dock, notify } = dockWithDrags([]);
    notify({ type: 'enter', paths: ['/photos/a'], position: { x: 10, y: 10 } });
    expect(dock.dataset.dragOver).toBe('true');
    notify({ type: 'over', position: { x: 500, y: 10 } });
    expect(dock.dataset.dragOver).toBeUndefined();
    notify({ type: 'over', position: { x: 10, y: 10 } });
    notify({ type: 'drop', paths: ['/photos/a'], position: { x: 10, y: 10 } });
    expect(dock.dataset.dragOver).toBeUndefined();
  });
});

describe('dropping onto the library dock', () => {
  const shoot = folder('shoot', { rootPath: '/photos/shoot', scanStatus: 'idle' });
  beforeEach(() => {
    answers.import_library_folder = ({ path }) => {
      if (path === shoot.rootPath) return shoot;
      throw `Not a directory: ${path}`;
    };
  });

  it.each([
    ['expanded', true],
    ['collapsed', false],
  ])('imports and opens a dropped folder, skipping the dropped files (%s)', async (_, expanded) => {
    const { notify } = dockWithDrags([], expanded);
    notify({ type: 'drop', paths: ['/photos/a.jpg', shoot.rootPath, '/photos/b.jpg'], position: { x: 10, y: 10 } });
    await waitFor(() => expect(sent('import_library_folder')).toHaveLength(3));
    expect(sent('import_library_folder')).toEqual([
      { path: '/photos/a.jpg' },
      { path: shoot.rootPath },
      { path: '/photos/b.jpg' },
    ]);
    expect(sent('start_folder_scan')).toEqual([{ folderId: 'shoot' }]);
    expect(useCullingStore.getState().activeFolderId).toBe('shoot');
    await waitFor(() => expect(sent('list_folders')).toHaveLength(1));
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('keeps the dropped folder active in a library that already has folders', async () => {
    // The workspace restore opens the first listed folder whenever the
    // active one is not listed; the new folder must be listed before that.
    const older = folder('older');
    useCullingStore.setState({ folders: [older], activeFolderId: 'older' });
    answers.list_folders = () => [shoot, older];
    const stopRestore = startWorkspaceRestore({ store: useCullingStore, invoke, restoreEnabled: async () => false });
    try {
      const { notify } = dockWithDrags([older]);
      notify({ type: 'drop', paths: [shoot.rootPath], position: { x: 10, y: 10 } });
      await waitFor(() => expect(sent('start_folder_scan')).toEqual([{ folderId: 'shoot' }]));
      await waitFor(() => expect(sent('list_folders')).toHaveLength(1));
      await act(async () => {});
      expect(useCullingStore.getState().activeFolderId).toBe('shoot');
    } finally {
      stopRestore();
    }
  });

  it('does nothing for files dropped alone or a folder dropped beside the dock', async () => {
    const { notify } = dockWithDrags([]);
    notify({ type: 'drop', paths: ['/photos/a.jpg'], position: { x: 10, y: 10 } });
    await waitFor(() => expect(sent('import_library_folder')).toHaveLength(1));
    notify({ type: 'drop', paths: [shoot.rootPath], position: { x: 500, y: 10 } });
    await act(async () => {});
    expect(sent('import_library_folder')).toHaveLength(1);
    expect(sent('start_folder_scan')).toEqual([]);
    expect(useCullingStore.getState().activeFolderId).toBeNull();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('tells a failure other than a path that is no folder', async () => {
    answers.import_library_folder = () => {
      throw 'DB lock error: poisoned';
    };
    const { notify } = dockWithDrags([]);
    notify({ type: 'drop', paths: [shoot.rootPath], position: { x: 10, y: 10 } });
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Failed to import folder', { description: 'DB lock error: poisoned' }),
    );
    expect(sent('start_folder_scan')).toEqual([]);
  });
});

describe('the first-run import in the empty viewer', () => {
  it('is a button that imports the picked folder and opens it', async () => {
    answers.select_library_folder = () => folder('first', { scanStatus: 'idle' });
    renderWithProviders(
      <QueryClientProvider client={client}>
        <FirstRunImport />
      </QueryClientProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Import a folder to get started' }));
    await waitFor(() => expect(useCullingStore.getState().activeFolderId).toBe('first'));
    expect(sent('start_folder_scan')).toEqual([{ folderId: 'first' }]);
  });
});
