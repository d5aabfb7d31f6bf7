import { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, type Invoke } from '../../bridge';
import { createStrings } from '../../i18n/setup';
import type { PhotoSubfolders } from '../../records/library';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { folder } from '../../testing/records';
import { answerCommands } from '../../testing/scriptedCommands';
import { offerPhotoSubfolders, offerText, type SubfolderOfferDeps } from './photoSubfolders';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const t = createStrings('en').t;
const card = folder('card', { rootPath: '/media/card/DCIM', displayName: 'DCIM', scanStatus: 'ready' });
const sub = (name: string, photoCount: number) => ({ path: `/media/card/DCIM/${name}`, displayName: name, photoCount });
const sent = (command: string) => vi.mocked(invoke).mock.calls.filter(([name]) => name === command).map(([, args]) => args);

let services: FakeServices;
let deps: SubfolderOfferDeps;
let found: PhotoSubfolders;

beforeEach(() => {
  services = fakeServices();
  useCullingStore.setState({ ...cullingStart(), folders: [card], activeFolderId: card.id });
  found = { rootPhotoCount: 0, folders: [sub('100CANON', 2), sub('101CANON', 1)], unreadable: [] };
  answerCommands(vi.mocked(invoke), {
    find_photo_subfolders: () => found,
    import_library_folder: ({ path }) => folder(path.split('/').pop(), { rootPath: path, scanStatus: 'idle' }),
    start_folder_scan: () => null,
    remove_folder_from_library: () => null,
  });
  deps = {
    invoke: invoke as Invoke,
    services: () => services,
    client: new QueryClient(),
    toast: { success: vi.fn(), error: vi.fn() },
    t,
  };
});

describe('a folder laid out like a memory card', () => {
  it('offers its folders with photos and, accepted, imports each, opens the first and drops the empty one', async () => {
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    await offerPhotoSubfolders(card.id, deps);
    expect(sent('find_photo_subfolders')).toEqual([{ path: '/media/card/DCIM' }]);
    expect(services.dialog.confirm).toHaveBeenCalledWith(
      '“DCIM” holds no photos itself, but 2 folders inside it do:\n\n100CANON (2 photos)\n101CANON (1 photo)',
      { title: 'Import the folders with photos?', okLabel: 'Import 2 folders', cancelLabel: 'Not now' },
    );
    expect(sent('import_library_folder')).toEqual([{ path: '/media/card/DCIM/100CANON' }, { path: '/media/card/DCIM/101CANON' }]);
    expect(sent('start_folder_scan')).toEqual([{ folderId: '100CANON' }, { folderId: '101CANON' }]);
    expect(useCullingStore.getState().activeFolderId).toBe('100CANON');
    expect(sent('remove_folder_from_library')).toEqual([{ folderId: 'card' }]);
  });

  it('declined, imports nothing and keeps the folder', async () => {
    vi.mocked(services.dialog.confirm).mockResolvedValue(false);
    await offerPhotoSubfolders(card.id, deps);
    expect(sent('import_library_folder')).toEqual([]);
    expect(sent('remove_folder_from_library')).toEqual([]);
    expect(useCullingStore.getState().activeFolderId).toBe('card');
  });

  it('keeps the empty folder when a subfolder could not be imported', async () => {
    vi.mocked(services.dialog.confirm).mockResolvedValue(true);
    answerCommands(vi.mocked(invoke), {
      find_photo_subfolders: () => found,
      import_library_folder: ({ path }) => {
        if (path.endsWith('101CANON')) throw 'Failed to create folder entry: disk I/O error';
        return folder('100CANON', { rootPath: path });
      },
      start_folder_scan: () => null,
    });
    const { toast } = await import('../../components/toast');
    await offerPhotoSubfolders(card.id, deps);
    expect(toast.error).toHaveBeenCalledWith('Failed to import folder', {
      description: 'Failed to create folder entry: disk I/O error',
    });
    expect(useCullingStore.getState().activeFolderId).toBe('100CANON');
    expect(sent('remove_folder_from_library')).toEqual([]);
  });

  it('names the folders that could not be read, in the offer or in an error when nothing else was found', async () => {
    found.unreadable = [{ path: '/media/card/DCIM/102CANON', error: 'Permission denied' }];
    expect(offerText(card, found, t)).toBe(
      '“DCIM” holds no photos itself, but 2 folders inside it do:\n\n100CANON (2 photos)\n101CANON (1 photo)\n\n' +
        '1 folder could not be read and is left out:\n102CANON: Permission denied',
    );
    found.folders = [];
    await offerPhotoSubfolders(card.id, deps);
    expect(services.dialog.confirm).not.toHaveBeenCalled();
    expect(deps.toast.error).toHaveBeenCalledWith(
      'No photos found: 1 folder in “DCIM” could not be read',
      '102CANON: Permission denied',
    );
  });

  it('says the folder holds no photos when there is nothing below it either, and tells a failed search', async () => {
    found.folders = [];
    await offerPhotoSubfolders(card.id, deps);
    expect(deps.toast.success).toHaveBeenCalledWith('Scan complete', 'No photos in this folder');

    answerCommands(vi.mocked(invoke), { find_photo_subfolders: () => Promise.reject('Cannot read folder /media/card/DCIM: Input/output error') });
    await offerPhotoSubfolders(card.id, deps);
    expect(deps.toast.error).toHaveBeenCalledWith('Cannot look inside “DCIM”', 'Cannot read folder /media/card/DCIM: Input/output error');
    expect(services.dialog.confirm).not.toHaveBeenCalled();
  });
});
