import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { folder, photo } from '../../testing/records';
import { renderWithProviders } from '../../testing/render';
import { answerCommands } from '../../testing/scriptedCommands';
import { useLaunchFolders } from './useLaunchFolders';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const shoot = folder('shoot', { rootPath: '/photos/shoot', scanStatus: 'idle' });
const other = folder('other', { rootPath: '/photos/other', scanStatus: 'idle' });
const sent = (command: string) => vi.mocked(invoke).mock.calls.filter(([name]) => name === command).map(([, args]) => args);

let services: FakeServices;
let waiting: string[][];

function Probe() {
  useLaunchFolders(() => services);
  return null;
}

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  return renderWithProviders(
    <QueryClientProvider client={client}>
      <Probe />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  services = fakeServices();
  waiting = [];
  vi.mocked(services.launch.takeFolders).mockImplementation(async () => waiting.shift() ?? []);
  useUiStore.setState({ ...UI_START, activeWorkflow: 'pair-match' });
  useCullingStore.setState(cullingStart());
  answerCommands(vi.mocked(invoke), {
    list_folders: () => [shoot, other],
    start_folder_scan: () => null,
    import_library_folder: ({ path }) => {
      const known = [shoot, other].find((candidate) => candidate.rootPath === path);
      if (!known) throw `Not a directory: ${path}`;
      return known;
    },
  });
  vi.mocked(toast.error).mockReset();
});
afterEach(() => vi.restoreAllMocks());

describe('folders handed to the app from outside', () => {
  it('opens the folders it started with, then those of a later launch, each scanned and the last one active', async () => {
    waiting = [[shoot.rootPath]];
    mount();
    await waitFor(() => expect(sent('start_folder_scan')).toEqual([{ folderId: 'shoot' }]));
    expect(useCullingStore.getState().activeFolderId).toBe('shoot');
    expect(useUiStore.getState().activeWorkflow).toBe('quick-select');

    waiting = [[other.rootPath]];
    act(() => services.announceLaunchFolders());
    await waitFor(() => expect(sent('start_folder_scan')).toEqual([{ folderId: 'shoot' }, { folderId: 'other' }]));
    expect(sent('import_library_folder')).toEqual([{ path: shoot.rootPath }, { path: other.rootPath }]);
    expect(useCullingStore.getState().activeFolderId).toBe('other');
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('opens the folders of photos given, once each, and shows the first photo given when its list holds it', async () => {
    const files = new Set(['/photos/shoot/IMG_2.CR2', '/photos/shoot/IMG_1.JPG', '/photos/other/IMG_9.JPG']);
    vi.mocked(services.fs.stat).mockImplementation(async (path) =>
      files.has(path) ? { isFile: true, isDirectory: false, size: 1, modifiedMs: 0 } : null,
    );
    waiting = [['/photos/other/IMG_9.JPG', '/photos/shoot/IMG_2.CR2', '/photos/shoot/IMG_1.JPG']];
    useCullingStore.setState({ ...cullingStart(), activeFolderId: 'shoot' });
    mount();
    await waitFor(() => expect(sent('start_folder_scan')).toEqual([{ folderId: 'other' }, { folderId: 'shoot' }]));
    expect(sent('import_library_folder')).toEqual([{ path: '/photos/other' }, { path: '/photos/shoot' }]);
    // The first photo's folder is active; its photo shows once the list holds it.
    await waitFor(() => expect(useCullingStore.getState().activeFolderId).toBe('other'));
    const list = ['IMG_7.JPG', 'IMG_8.JPG', 'IMG_9.JPG'].map((name) =>
      photo(name, { folderId: 'other', absolutePath: `/photos/other/${name}`, fileName: name }),
    );
    act(() => {
      useCullingStore.getState().setAssetMap(list);
      useCullingStore.getState().setAssetIds(list.map((asset) => asset.id));
    });
    await waitFor(() => expect(useCullingStore.getState().currentAssetIndex).toBe(2));
    // Stepping on afterwards is the user's.
    act(() => useCullingStore.getState().goToIndex(0));
    act(() => useCullingStore.getState().setAssetIds(list.map((asset) => asset.id)));
    expect(useCullingStore.getState().currentAssetIndex).toBe(0);
  });

  it('leaves the workflow alone when nothing waits, and survives a failed take', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(services.launch.takeFolders).mockRejectedValueOnce(new Error('no shell'));
    mount();
    await waitFor(() => expect(errors).toHaveBeenCalled());
    expect(useUiStore.getState().activeWorkflow).toBe('pair-match');
    expect(sent('import_library_folder')).toEqual([]);

    act(() => services.announceLaunchFolders());
    await waitFor(() => expect(services.launch.takeFolders).toHaveBeenCalledTimes(2));
    await act(async () => {});
    expect(useUiStore.getState().activeWorkflow).toBe('pair-match');

    waiting = [[shoot.rootPath]];
    act(() => services.announceLaunchFolders());
    await waitFor(() => expect(useCullingStore.getState().activeFolderId).toBe('shoot'));
  });
});
