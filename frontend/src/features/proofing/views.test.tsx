import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { toast } from '../../components/toast';
import { useClientSelectionStore, type ClientSelection } from '../../stores/clientSelection';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { useTaskStore } from '../../stores/tasks';
import { folder, photo } from '../../testing/records';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { FolderMenu } from '../library/FolderMenu';
import { WorkspaceBar } from '../culling/WorkspaceBar';
import { useExportDialogStore } from './export/exportDialogStore';
import { ClientNotes } from './ClientNotes';
import { ProofingDialogs } from './ProofingDialogs';
import { SyncButton } from './SyncButton';
import { installFakeService, publishedProject, SERVICE_BASE, type FakeService } from './testing/fakeService';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn(), listen: vi.fn(() => () => {}) }));
vi.mock('../../components/toast', () => ({
  toast: { loading: vi.fn(() => 'loading-id'), success: vi.fn(), info: vi.fn(), error: vi.fn() },
}));

let service: FakeService;
const PICK = { id: 'ph1', fileName: 'DSC_1.jpg', previewUrl: `${SERVICE_BASE}/media/1.jpg`, assetId: 'k1', localAssetId: 'k1' };
let answers: Answers;
const F1 = folder('f1', { displayName: 'Wedding', rootPath: '/photos/wedding', totalCount: 20 });

const picks = (count: number, submitted = true): ClientSelection => ({
  projectId: 'p1',
  projectName: 'Wedding',
  status: 'open',
  selectionLimit: 5,
  submitted,
  photos: Array.from({ length: count }, (_, n) => ({ id: `ph${n}`, fileName: `DSC_${n}.jpg`, previewUrl: `${SERVICE_BASE}/m/${n}.jpg` })),
  syncedAt: '2026-12-15T10:00:00.000Z',
});

/** `count` keeps of the folder with cached previews. */
const keeps = (count: number) =>
  Array.from({ length: count }, (_, n) =>
    photo(`k${n}`, { mediaType: 'raw', fileName: `DSC_${n}.NEF`, ratingTag: 'keep', previewCachePath: `/cache/k${n}.jpg` }),
  );

beforeEach(() => {
  localStorage.clear();
  useCullingStore.setState({ ...cullingStart(), folders: [F1], activeFolderId: 'f1' });
  useProjectLinkStore.setState({ linkedByFolderId: {}, open: false, folder: null });
  useClientSelectionStore.setState({ byFolderId: {}, notesByFolderId: {}, personByFolderId: {}, newSelectionFolderIds: new Set(), syncing: false });
  useExportDialogStore.setState({ open: false, target: null });
  useTaskStore.setState({ tasks: [] });
  answers = { get_rating_counts: () => ({ all: 20, keep: 12, maybe: 0, reject: 0, none: 8 }), get_assets_window: () => keeps(12) };
  service = installFakeService(answers);
  answerCommands(vi.mocked(invoke), answers);
  for (const kind of ['loading', 'success', 'info', 'error'] as const) vi.mocked(toast[kind]).mockClear();
});

afterEach(() => {
  setServices(unavailableServices);
  vi.useRealTimers();
});

describe('the workspace bar', () => {
  it('looks up a folder once and offers "Upload to website" under any rating filter only while it has no project', async () => {
    useCullingStore.setState({ activeFilter: 'maybe' });
    renderWithProviders(<WorkspaceBar />);
    await screen.findByTestId('upload-to-website');
    expect(useProjectLinkStore.getState().linkedByFolderId).toEqual({ f1: null });
    fireEvent.click(screen.getByTestId('upload-to-website'));
    expect(useProjectLinkStore.getState()).toMatchObject({ open: true, folder: { id: 'f1', rootPath: '/photos/wedding', displayName: 'Wedding' } });
    act(() => useProjectLinkStore.getState().linkFolder('f1', { projectId: 'p1', slug: 's', code: null }));
    expect(screen.queryByTestId('upload-to-website')).toBeNull();
    expect(service.seen.filter((sent) => sent.command === 'proofing_folder_project')).toHaveLength(1);
  });

  it.each(['all', 'keep', 'maybe'] as const)('offers "Website" for a published folder under %s, opening its dialog', (filter) => {
    useCullingStore.setState({ activeFilter: filter });
    useProjectLinkStore.getState().linkFolder('f1', { projectId: 'p1', slug: 's', code: 'K7P2QX' });
    renderWithProviders(<WorkspaceBar />);
    expect(screen.queryByTestId('upload-to-website')).toBeNull();
    fireEvent.click(screen.getByTestId('website'));
    expect(useProjectLinkStore.getState()).toMatchObject({ open: true, folder: { id: 'f1' } });
  });

  it('records no project when the lookup fails', async () => {
    service.fail('proofing_folder_project', 'down');
    useCullingStore.setState({ activeFilter: 'keep' });
    renderWithProviders(<WorkspaceBar />);
    await waitFor(() => expect(useProjectLinkStore.getState().linkedByFolderId).toEqual({ f1: null }));
    expect(screen.getByTestId('upload-to-website')).toBeTruthy();
  });

  it.each<[string, ClientSelection | null, string | null]>([
    ['submitted picks show the pill with their count', picks(3), 'CLIENT(3)'],
    ['picks not yet submitted show the pill marked in progress', picks(3, false), 'CLIENT(3)in progress'],
    ['a submitted selection without photos shows no pill', picks(0), null],
    ['no project shows no pill', null, null],
  ])('%s', (_case, selection, pill) => {
    useClientSelectionStore.getState().setSelection('f1', selection);
    renderWithProviders(<WorkspaceBar />);
    expect(screen.queryByTestId('filter-client-selected')?.textContent ?? null).toBe(pill);
  });

  it('switches to the CLIENT filter, drawn as a tab, with "Export client picks" for the folder', () => {
    useClientSelectionStore.getState().setSelection('f1', picks(2));
    renderWithProviders(<WorkspaceBar />);
    fireEvent.click(screen.getByTestId('filter-client-selected'));
    expect(useCullingStore.getState().activeFilter).toBe('client-selected');
    expect(screen.getByTestId('filter-client-selected').className).toContain('border-b-2');
    fireEvent.click(screen.getByTestId('export-client-picks'));
    expect(useExportDialogStore.getState()).toMatchObject({
      open: true,
      target: { folderId: 'f1', folderPath: '/photos/wedding', folderName: 'Wedding' },
    });
  });
});

describe('the folder menu', () => {
  const openMenu = () =>
    renderWithProviders(
      <FolderMenu menu={{ id: 'f1', rootPath: '/photos/wedding', displayName: 'Wedding', x: 0, y: 0 }} removing={false} onClose={() => {}} onOpenFolder={() => {}} onRescan={() => {}} onRemove={() => {}} />,
    );
  const items = () => screen.getAllByRole('menuitem').map((item) => item.textContent);

  it('offers "Regenerate access code" once the lookup finds a project, and regenerates it', async () => {
    publishedProject(service, 'f1');
    openMenu();
    expect(items()).toEqual(['Open Folder', 'Rescan folder', 'Upload to website', 'Remove from Library']);
    fireEvent.click(await screen.findByRole('menuitem', { name: 'Regenerate access code' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Access code regenerated', { id: 'loading-id', description: 'CODE01' }));
    expect(toast.loading).toHaveBeenCalledWith('Regenerating access code…');
    expect(useProjectLinkStore.getState().linkedByFolderId.f1).toEqual({ projectId: 'p1', slug: 'slug-p1', code: 'CODE01' });
  });

  it.each<[string, () => void]>([
    ['no project', () => {}],
    ['a failed lookup', () => service.fail('proofing_folder_project', 'boom')],
  ])('leaves "Regenerate access code" out after %s', async (_case, arrange) => {
    arrange();
    openMenu();
    await waitFor(() => expect(service.seen).toHaveLength(1));
    await act(async () => {});
    expect(items()).toEqual(['Open Folder', 'Rescan folder', 'Upload to website', 'Remove from Library']);
  });

  it('offers "Export client picks" for submitted picks', () => {
    useClientSelectionStore.getState().setSelection('f1', picks(1));
    openMenu();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Export client picks' }));
    expect(useExportDialogStore.getState().open).toBe(true);
  });
});

describe('the upload dialog', () => {
  const open = () => {
    renderWithProviders(<ProofingDialogs />);
    act(() => useProjectLinkStore.getState().openUpload({ id: 'f1', rootPath: '/photos/wedding', displayName: 'Wedding' }));
  };
  const dialog = () => within(screen.getByTestId('upload-dialog'));
  const button = (name: string) => dialog().getByRole('button', { name }) as HTMLButtonElement;
  const limit = () => screen.getByTestId('selection-limit') as HTMLInputElement;

  it('opens with the folder\'s previews counted and its project\'s name, limit, code and link', async () => {
    publishedProject(service, 'f1', { name: 'Smith wedding', selectionLimit: 40, activeAccessCode: { code: 'K7P2QX' } });
    open();
    await waitFor(() => expect(screen.getByTestId('pending-count').textContent).toBe('12 pending'));
    expect((dialog().getByLabelText('Project name') as HTMLInputElement).value).toBe('Smith wedding');
    expect(limit().value).toBe('12');
    expect((screen.getByTestId('access-code') as HTMLInputElement).value).toBe('K7P2QX');
    expect((screen.getByTestId('client-link') as HTMLInputElement).value).toBe(`${SERVICE_BASE}/en/select/slug-p1`);
    expect(dialog().getByText('Client selection limit cannot exceed pending uploads (max 12)')).toBeTruthy();
    expect(invoke).toHaveBeenCalledWith('proofing_upload_plan', { folderId: 'f1', language: 'en' });
    expect(button('Upload new keeps').disabled).toBe(false);
  });

  it('counts only the keeps the website does not hold yet and uploads just those', async () => {
    publishedProject(service, 'f1', { selectionLimit: 4, uploaded: ['DSC_0.jpg', 'DSC_1.jpg', 'DSC_2.jpg', 'DSC_3.jpg', 'DSC_4.jpg'] });
    open();
    await waitFor(() => expect(screen.getByTestId('pending-count').textContent).toBe('7 pending'));
    expect(screen.getByTestId('website-count').textContent).toBe('5 photos on the website');
    expect(limit().value).toBe('4');
    expect(dialog().getByText('Client selection limit cannot exceed the photos on the website (max 12)')).toBeTruthy();
    fireEvent.click(button('Upload new keeps'));
    await waitFor(() => expect(screen.getByTestId('pending-count').textContent).toBe('0 pending'));
    expect(screen.getByTestId('website-count').textContent).toBe('12 photos on the website');
    expect(service.projects[0]!.uploaded.slice(5)).toEqual(['DSC_5.jpg', 'DSC_6.jpg', 'DSC_7.jpg', 'DSC_8.jpg', 'DSC_9.jpg', 'DSC_10.jpg', 'DSC_11.jpg']);
    expect(button('Upload new keeps').disabled).toBe(true);
  });

  it.each([
    [50, '12'],
    [7, '7'],
    [0, '1'],
    [Number.NaN, '1'],
  ])('clamps a typed limit of %s to %s with 12 previews', async (typed, shown) => {
    open();
    await waitFor(() => expect(limit().disabled).toBe(false));
    fireEvent.change(limit(), { target: { value: String(typed) } });
    expect(limit().value).toBe(shown);
  });

  it('uploads the previews, shows the new code and link and links the folder', async () => {
    answers.get_assets_window = () => keeps(3);
    open();
    await waitFor(() => expect(button('Start upload').disabled).toBe(false));
    expect(limit().value).toBe('3');
    expect(button('Generate code').disabled).toBe(true);
    fireEvent.change(dialog().getByLabelText('Project name'), { target: { value: '  Smith  ' } });
    fireEvent.click(button('Start upload'));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Upload complete. Access code generated.', {}));
    expect(service.projects[0]).toMatchObject({ name: 'Smith', selectionLimit: 3, sourceFolderId: 'f1', uploaded: ['DSC_0.jpg', 'DSC_1.jpg', 'DSC_2.jpg'] });
    // The counts are final: nothing left pending, every photo on the website.
    expect(screen.getByTestId('pending-count').textContent).toBe('0 pending');
    expect(screen.getByTestId('website-count').textContent).toBe('3 photos on the website');
    expect(button('Upload new keeps').disabled).toBe(true);
    expect((screen.getByTestId('access-code') as HTMLInputElement).value).toBe('CODE01');
    expect((screen.getByTestId('client-link') as HTMLInputElement).value).toBe(`${SERVICE_BASE}/en/select/slug-p1`);
    expect(useProjectLinkStore.getState().linkedByFolderId.f1).toEqual({ projectId: 'p1', slug: 'slug-p1', code: 'CODE01' });
    expect(useTaskStore.getState().tasks).toMatchObject([{ kind: 'upload', title: 'Smith', status: 'completed', processed: 3, total: 3 }]);

    fireEvent.click(button('Generate code'));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Access code generated', {}));
    fireEvent.click(button('Regenerate code'));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Access code regenerated', {}));
    expect((screen.getByTestId('access-code') as HTMLInputElement).value).toBe('CODE03');
    expect(useProjectLinkStore.getState().linkedByFolderId.f1?.code).toBe('CODE03');
  });

  it('says why an upload failed', async () => {
    service.fail('proofing_upload_folder', 'Too many projects');
    open();
    await waitFor(() => expect(button('Start upload').disabled).toBe(false));
    fireEvent.click(button('Start upload'));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Too many projects', {}));
    expect(useTaskStore.getState().tasks[0]).toMatchObject({ status: 'failed', error: 'Too many projects' });
    expect(button('Start upload').disabled).toBe(false);
  });

  it('without previews disables the limit, "Start upload" and the code buttons', async () => {
    answers.get_assets_window = () => [photo('r1', { mediaType: 'raw', ratingTag: 'keep' })];
    open();
    await waitFor(() => expect(screen.getByTestId('pending-count').textContent).toBe('0 pending'));
    expect(limit().disabled).toBe(true);
    expect(button('Start upload').disabled).toBe(true);
    expect(button('Generate code').disabled).toBe(true);
    expect(button('Regenerate code').disabled).toBe(true);
    expect(dialog().getByText('Maximum photos the client can select for this project')).toBeTruthy();
    expect((screen.getByTestId('client-link') as HTMLInputElement).value).toBe('');
  });

  it('copies the client link and shows a check mark for 1500 ms', async () => {
    publishedProject(service, 'f1');
    open();
    await waitFor(() => expect((screen.getByTestId('client-link') as HTMLInputElement).value).not.toBe(''));
    vi.useFakeTimers();
    await act(async () => fireEvent.click(screen.getByTestId('copy-link')));
    expect(service.services.clipboard.writeText).toHaveBeenCalledWith(`${SERVICE_BASE}/en/select/slug-p1`);
    expect(toast.success).toHaveBeenCalledWith('Copied', {});
    const mark = () => screen.getByTestId('copy-link').querySelector('.lucide-check');
    expect(mark()).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1499));
    expect(mark()).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(mark()).toBeNull();
  });
});

describe("a published gallery's options", () => {
  const open = () => {
    renderWithProviders(<ProofingDialogs />);
    act(() => useProjectLinkStore.getState().openUpload({ id: 'f1', rootPath: '/photos/wedding', displayName: 'Wedding' }));
  };
  const closeOn = () => screen.getByTestId('gallery-close-on') as HTMLInputElement;
  const download = () => screen.getByTestId('gallery-client-download') as HTMLInputElement;
  const sent = () => service.seen.filter((entry) => entry.command === 'proofing_gallery_options').map((entry) => entry.args);

  it('are not offered before the folder is published', async () => {
    open();
    await waitFor(() => expect(screen.getByTestId('pending-count').textContent).toBe('12 pending'));
    expect(screen.queryByTestId('gallery-options')).toBeNull();
  });

  it('close the gallery at the end of the chosen day and let clients download once ticked', async () => {
    publishedProject(service, 'f1');
    open();
    await screen.findByTestId('gallery-options');
    expect(closeOn().value).toBe('');
    expect(download().checked).toBe(false);
    fireEvent.change(closeOn(), { target: { value: '2099-03-14' } });
    await waitFor(() => expect(closeOn().value).toBe('2099-03-14'));
    fireEvent.click(download());
    await waitFor(() => expect(download().checked).toBe(true));
    expect(sent()).toEqual([
      { folderId: 'f1', expiresAt: new Date(2099, 2, 14, 23, 59, 59, 999).getTime(), clientDownload: false, language: 'en' },
      { folderId: 'f1', expiresAt: new Date(2099, 2, 14, 23, 59, 59, 999).getTime(), clientDownload: true, language: 'en' },
    ]);
    expect(screen.queryByTestId('gallery-closed')).toBeNull();
  });

  it('say since when a closed gallery is closed, and "Reopen" clears the day', async () => {
    const closedAt = new Date(2026, 0, 5, 23, 59, 59, 999).getTime();
    publishedProject(service, 'f1', { expiresAt: closedAt, clientDownload: true });
    open();
    const closed = await screen.findByTestId('gallery-closed');
    expect(closed.textContent).toBe(`Closed since ${new Date(closedAt).toLocaleDateString('en')}`);
    expect(closeOn().value).toBe('2026-01-05');
    fireEvent.click(screen.getByTestId('gallery-reopen'));
    await waitFor(() => expect(screen.queryByTestId('gallery-closed')).toBeNull());
    expect(closeOn().value).toBe('');
    expect(sent()).toEqual([{ folderId: 'f1', expiresAt: null, clientDownload: true, language: 'en' }]);
  });

  it('keep their value and say why when saving fails', async () => {
    publishedProject(service, 'f1');
    service.fail('proofing_gallery_options', 'Project is archived');
    open();
    await screen.findByTestId('gallery-options');
    fireEvent.click(download());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Project is archived', expect.anything()));
    expect(download().checked).toBe(false);
  });
});

describe("the clients' say on a photo", () => {
  const gallery = (): ClientSelection => ({
    ...picks(2),
    photos: [
      { ...PICK, id: 'ph1', localAssetId: 'k1' },
      { ...PICK, id: 'ph2', fileName: 'DSC_2.jpg', localAssetId: null },
    ],
    people: [
      { name: 'Anna', photoIds: ['ph1'], unsureIds: ['ph2'] },
      { name: '李娜', photoIds: ['ph1', 'ph2'], unsureIds: [] },
    ],
    comments: [{ photoId: 'ph1', person: '李娜', text: '<img src=x onerror=alert(1)> brighter' }],
  });

  it('lists who picked the photo, who is not sure, and the comments as plain text', () => {
    useClientSelectionStore.getState().setSelection('f1', gallery());
    const { container } = renderWithProviders(<ClientNotes asset={{ id: 'k1', folderId: 'f1' }} />);
    expect(screen.getByTestId('client-pickers').textContent).toBe('Anna李娜');
    expect(screen.getByTestId('client-comments').textContent).toBe('李娜: <img src=x onerror=alert(1)> brighter');
    expect(container.querySelector('img')).toBeNull();
  });

  it('marks "not sure" on a pick shown from its web copy, and says nothing on a photo no client mentioned', () => {
    useClientSelectionStore.getState().setSelection('f1', gallery());
    const { unmount } = renderWithProviders(<ClientNotes asset={{ id: 'client:ph2', folderId: 'f1' }} />);
    expect(screen.getByTestId('client-pickers').textContent).toBe('李娜Anna · Not sure');
    unmount();
    renderWithProviders(<ClientNotes asset={{ id: 'k9', folderId: 'f1' }} />);
    expect(screen.queryByTestId('client-notes')).toBeNull();
  });

  it("lets the CLIENT view show everyone's picks or one person's", () => {
    useClientSelectionStore.getState().setSelection('f1', gallery());
    useCullingStore.setState({ activeFilter: 'client-selected' });
    renderWithProviders(<WorkspaceBar />);
    const choice = screen.getByTestId('client-person') as HTMLSelectElement;
    expect([...choice.options].map((option) => option.textContent)).toEqual(['Everyone', 'Anna', '李娜']);
    fireEvent.change(choice, { target: { value: '1' } });
    expect(useClientSelectionStore.getState().personByFolderId).toEqual({ f1: '李娜' });
    fireEvent.change(choice, { target: { value: 'everyone' } });
    expect(useClientSelectionStore.getState().personByFolderId).toEqual({});
  });
});

describe('the client-pick export dialog', () => {
  const ROWS = [
    { requestedFileName: 'DSC_0.jpg', stem: 'DSC_0', found: true, matchedPath: '/photos/wedding/DSC_0.NEF', matchedFileName: 'DSC_0.NEF', mediaType: 'raw', sizeBytes: 26_214_400 },
    { requestedFileName: 'DSC_1.jpg', stem: 'DSC_1', found: true, matchedPath: '/photos/wedding/DSC_1.jpg', matchedFileName: 'DSC_1.jpg', mediaType: 'jpeg', sizeBytes: 1536 },
    { requestedFileName: 'DSC_2.jpg', stem: 'DSC_2', found: false, matchedPath: null, matchedFileName: null, mediaType: null, sizeBytes: null },
  ];
  const open = () => {
    useClientSelectionStore.getState().setSelection('f1', picks(3));
    renderWithProviders(<ProofingDialogs />);
    act(() => useExportDialogStore.getState().openExport({ folderId: 'f1', folderPath: '/photos/wedding', folderName: 'Wedding' }));
  };
  const start = () => screen.getByTestId('start-export') as HTMLButtonElement;

  it('lists the matched originals, ticks the found ones and exports them to the chosen folder', async () => {
    answers.match_selection_sources = () => ROWS;
    answers.export_selection_sources = () => ({ copied: 2, skipped: 0, missing: 0, targetDir: '/out' });
    vi.mocked(service.services.dialog.pickFolder).mockResolvedValue('/out');
    open();
    const rows = await screen.findAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      'DSC_0.NEF← DSC_0.jpg25.0 MBFound',
      'DSC_1.jpg1.5 KBFound',
      'DSC_2.jpg—Missing',
    ]);
    expect(screen.getByText('Files (3)')).toBeTruthy();
    expect(screen.getByText('Found 2/3')).toBeTruthy();
    expect(invoke).toHaveBeenCalledWith('match_selection_sources', { folderId: 'f1', fileNames: ['DSC_0.jpg', 'DSC_1.jpg', 'DSC_2.jpg'] });
    const boxes = screen.getAllByRole('checkbox') as HTMLInputElement[];
    expect(boxes.map((box) => [box.checked, box.disabled])).toEqual([[true, false], [true, false], [false, true]]);
    expect(start().disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Change' }));
    await waitFor(() => expect(screen.getByTestId('export-destination').textContent).toBe('/out'));
    expect(service.services.dialog.pickFolder).toHaveBeenCalledWith('Select export destination');
    fireEvent.click(boxes[1]!);
    fireEvent.click(start());
    await waitFor(() => expect(useExportDialogStore.getState().open).toBe(false));
    expect(invoke).toHaveBeenCalledWith('export_selection_sources', { sourcePaths: ['/photos/wedding/DSC_0.NEF'], targetDir: '/out' });
    expect(toast.success).toHaveBeenCalledWith('Export complete: 2 files', {});
  });

  it('shows an empty list when matching fails', async () => {
    answers.match_selection_sources = () => {
      throw 'catalogue closed';
    };
    open();
    expect(await screen.findByText('No client selection yet — sync first')).toBeTruthy();
    expect(screen.getByText('Found 0/0')).toBeTruthy();
  });

  it('exports nothing when no pick matches a local file', async () => {
    answers.match_selection_sources = () => [ROWS[2]];
    vi.mocked(service.services.dialog.pickFolder).mockResolvedValue('/out');
    open();
    await screen.findByText('Found 0/1');
    fireEvent.click(screen.getByRole('button', { name: 'Change' }));
    await waitFor(() => expect(screen.getByTestId('export-destination').textContent).toBe('/out'));
    expect(start().disabled).toBe(true);
  });

  it('stays open and says why when the export fails', async () => {
    answers.match_selection_sources = () => ROWS;
    answers.export_selection_sources = () => {
      throw 'Target folder is not writable';
    };
    vi.mocked(service.services.dialog.pickFolder).mockResolvedValue('/ro');
    open();
    await screen.findAllByRole('listitem');
    fireEvent.click(screen.getByRole('button', { name: 'Change' }));
    await waitFor(() => expect(start().disabled).toBe(false));
    fireEvent.click(start());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Export failed', { description: 'Target folder is not writable' }));
    expect(useExportDialogStore.getState().open).toBe(true);
  });
});


describe('the sync button', () => {
  it('syncs the linked folders\' picks and says how many came back', async () => {
    publishedProject(service, 'f1', { name: 'Smith', submitted: true, picks: [PICK] });
    renderWithProviders(<SyncButton />);
    fireEvent.click(screen.getByTestId('sync-client-selections'));
    await waitFor(() => {
      const button = screen.getByTestId('sync-client-selections') as HTMLButtonElement;
      expect([button.textContent, button.disabled]).toEqual(['Syncing…', true]);
    });
    await waitFor(() => expect(screen.getByTestId('sync-client-selections').textContent).toBe('Sync client selections'));
    expect(toast.loading).toHaveBeenCalledWith('Syncing client picks…');
    expect(toast.success).toHaveBeenCalledWith('Synced 1 project · 1 photo', { id: 'loading-id', description: 'Smith · 1' });
    expect(useClientSelectionStore.getState().byFolderId.f1?.photos).toEqual([PICK]);
    expect(useProjectLinkStore.getState().linkedByFolderId.f1).toEqual({ projectId: 'p1', slug: 'slug-p1', code: 'OLD123' });
  });

  it.each<[string, string]>([
    ['the service cannot be reached', 'Could not connect to the proofing service at http://127.0.0.1:4000.'],
    ['nobody is signed in', 'Not signed in'],
  ])('tells when %s and keeps what was stored', async (_case, message) => {
    useClientSelectionStore.getState().setSelection('f1', picks(2));
    service.fail('proofing_sync', message);
    renderWithProviders(<SyncButton />);
    fireEvent.click(screen.getByTestId('sync-client-selections'));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message, { id: 'loading-id' }));
    expect(useClientSelectionStore.getState()).toMatchObject({ syncing: false, byFolderId: { f1: picks(2) } });
    expect(useTaskStore.getState().tasks).toMatchObject([{ id: 'sync-client-selection', status: 'failed' }]);
  });
});
