import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { countsKey, exifKey } from '../../queries/culling';
import { DEFAULT_BINDINGS, SHORTCUTS_KEY } from '../../queries/shortcuts';
import type { PhotoAsset } from '../../records/library';
import { cullingStart, useCullingStore } from '../../stores/culling';
import { UI_START, useUiStore } from '../../stores/ui';
import { fakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { folder, loadList, photo } from '../../testing/records';
import { DetailView } from './DetailView';
import { Filmstrip } from './Filmstrip';
import { centredScroll, STEP_PAUSE_MS } from './logic/filmstripWindow';
import { InfoPanel } from './InfoPanel';
import { Viewer } from './Viewer';
import { WorkspaceBar } from './WorkspaceBar';
import { registerCullingActions } from './logic/cullingActions';
import { cullingDeps } from './logic/testing';

let client: QueryClient;
const culling = () => useCullingStore.getState();

function draw(ui: ReactElement) {
  return renderWithProviders(<QueryClientProvider client={client}>{ui}</QueryClientProvider>);
}

function showList(count: number, index = 0, fields: Partial<PhotoAsset> = {}) {
  const ids = Array.from({ length: count }, (_, i) => `p${i}`);
  act(() => {
    culling().setActiveFolderId('f1');
    loadList(useCullingStore, ids, index, fields);
  });
}

beforeEach(() => {
  client = new QueryClient({ defaultOptions: { queries: { retry: false, enabled: false } } });
  useCullingStore.setState(cullingStart());
  useUiStore.setState(UI_START);
});
afterEach(() => setServices(unavailableServices));

describe('the viewer', () => {
  it.each([
    ['no folder', () => {}, 'Import a folder to get started'],
    ['a scan without photos yet', () => {
      culling().setActiveFolderId('f1');
      culling().setIsScanning(true);
    }, 'Scanning folder...'],
    ['an empty folder', () => culling().setActiveFolderId('f1'), 'No photos found'],
    ['a RAW photo without preview', () => showList(1, 0, { mediaType: 'raw' }), 'RAW — extracting preview...'],
    ['a RAW photo whose preview failed', () => showList(1, 0, { mediaType: 'raw', previewStatus: 'error', errorCode: 'No embedded JPEG found' }), 'p0.jpgNo preview in this fileNo embedded JPEG found'],
  ])('with %s says what is going on', (_, arrange, message) => {
    act(arrange);
    draw(<Viewer />);
    expect(screen.getByTestId('viewer-placeholder').textContent).toContain(message);
  });

  it('shows the RAW preview once it is ready, falls back after a load error, and opens the detail view on double-click', () => {
    showList(1, 0, { mediaType: 'raw' });
    draw(<Viewer />);
    act(() => culling().applyPreviewReady('p0', { previewCachePath: '/cache/p0.jpg' }));
    const image = screen.getByTestId('viewer-image');
    fireEvent.doubleClick(image);
    expect(useUiStore.getState().detailViewOpen).toBe(true);
    fireEvent.error(image);
    expect(screen.getByTestId('viewer-placeholder').textContent).toContain('p0.jpg');
    act(() => culling().applyPreviewReady('p0', { previewCachePath: '/cache/p0-new.jpg' }));
    expect(screen.getByTestId('viewer-image')).toBeTruthy();
  });
  it('keeps the neighbours painted ahead and steps by showing the layer of the next one', async () => {
    showList(5, 2);
    act(() =>
      culling().setAssetMap([...culling().assetMap.values()].map((asset) => ({ ...asset, previewCachePath: `/cache/${asset.id}.jpg` }))),
    );
    draw(<Viewer />);
    // The file name, without the rendition size the viewer asks for.
    const name = (image: Element) =>
      decodeURIComponent(image.getAttribute('src')!)
        .replace(/^.*\/cache\//, '')
        .replace(/\?fit=\d+x\d+$/, '');
    const ahead = () => screen.getAllByTestId('viewer-ahead').map((layer) => name(layer.querySelector('img')!));
    const frames = (count: number) =>
      act(async () => {
        for (let i = 0; i < count; i++) await new Promise((done) => requestAnimationFrame(() => done(undefined)));
      });
    expect(ahead()).toEqual(['p3.jpg', 'p4.jpg', 'p1.jpg', 'p0.jpg']);
    const next = screen.getAllByTestId('viewer-ahead')[0]!.querySelector('img');
    act(() => {
      culling().goToNext();
      culling().setCurrentAsset(culling().assetMap.get('p3')!);
    });
    expect(screen.getByTestId('viewer-image')).toBe(next);
    expect(next!.dataset.assetId).toBe('p3');
    // The step's own frame changes nothing else; the neighbours follow two frames later.
    expect(ahead()).toEqual(['p4.jpg', 'p1.jpg', 'p0.jpg']);
    await frames(2);
    expect(ahead()).toEqual(['p4.jpg', 'p2.jpg', 'p1.jpg']);
  });
});

describe('the filmstrip', () => {
  it('draws about 40 of 5000 cells and keeps the scroll width of all of them', () => {
    showList(5000);
    draw(<Filmstrip />);
    const strip = screen.getByTestId('filmstrip');
    const cells = screen.getAllByTestId('filmstrip-cell');
    expect(cells.length).toBeLessThanOrEqual(40);
    const spacers = [...strip.children].filter((child) => !child.matches('[data-testid="filmstrip-cell"]'));
    const spacerWidth = spacers.reduce((sum, spacer) => sum + parseInt((spacer as HTMLElement).style.width, 10), 0);
    expect(spacerWidth + cells.length * 60).toBe(5000 * 60);
  });

  it('measures its width when its cells first appear', () => {
    const width = vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1200);
    try {
      draw(<Filmstrip />);
      expect(screen.getByTestId('filmstrip').textContent).toBe('No thumbnails');
      showList(5000);
      // 1200 px show 20 cells; 10 more are drawn beyond the right edge.
      expect(screen.getAllByTestId('filmstrip-cell')).toHaveLength(30);
    } finally {
      width.mockRestore();
    }
  });

  it('follows keyboard steps once they pause: then it marks and centres the current cell', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    try {
      showList(100);
      draw(<Filmstrip />);
      const strip = screen.getByTestId('filmstrip');
      const scrollTo = vi.fn();
      strip.scrollTo = scrollTo;
      const marked = () => screen.getAllByTestId('filmstrip-cell').find((cell) => cell.getAttribute('aria-current') === 'true');
      for (let i = 0; i < 20; i++) {
        act(() => culling().goToNext());
        act(() => vi.advanceTimersByTime(100));
      }
      expect(marked()?.dataset.index).toBe('0');
      expect(scrollTo).not.toHaveBeenCalled();
      act(() => vi.advanceTimersByTime(STEP_PAUSE_MS + 50));
      expect(marked()?.dataset.index).toBe('20');
      expect(scrollTo).toHaveBeenCalledWith({ left: centredScroll(20, 800), behavior: 'smooth' });
    } finally {
      vi.useRealTimers();
    }
  });

  it('goes to a clicked cell and marks the current one; rating marks follow the loaded ratings', () => {
    showList(4);
    act(() =>
      culling().setAssetMap([
        photo('p0'),
        photo('p1', { ratingTag: 'keep' }),
        photo('p2', { ratingTag: 'reject' }),
        photo('p3', { ratingTag: 'maybe', remotePreviewUrl: 'https://example.test/p3.jpg' }),
      ]),
    );
    draw(<Filmstrip />);
    fireEvent.click(screen.getAllByTestId('filmstrip-cell')[2]!);
    expect(culling().currentAssetIndex).toBe(2);
    expect(screen.getAllByTestId('filmstrip-cell')[2]!.getAttribute('aria-current')).toBe('true');
    // Unrated photos and client photos carry no mark; each mark is named for screen readers.
    expect(screen.getAllByTestId('rating-mark').map((mark) => [mark.closest('button')!.dataset.index, mark.getAttribute('aria-label')])).toEqual([
      ['1', 'Keep'],
      ['2', 'Reject'],
    ]);
  });
});

describe('the rating badge of the current photo', () => {
  const views: [string, () => ReactElement][] = [
    ['viewer', () => <Viewer />],
    ['detail view', () => <DetailView />],
    ['info panel', () => <InfoPanel />],
  ];
  it.each(views)('on the %s names the rating in its colour, follows a new rating at once and goes away when cleared', (_, view) => {
    showList(2, 0, { ratingTag: 'maybe' });
    act(() => useUiStore.setState({ detailViewOpen: true }));
    draw(view());
    const badge = () => screen.queryByTestId('rating-badge');
    expect(badge()?.textContent).toBe('Maybe');
    expect(badge()?.className).toMatch(/bg-maybe/);
    act(() => culling().applyRating('p0', 'reject'));
    expect(badge()?.textContent).toBe('Reject');
    expect(badge()?.className).toMatch(/bg-reject/);
    expect(badge()?.dataset.rating).toBe('reject');
    act(() => culling().applyRating('p0', 'none'));
    expect(badge()).toBeNull();
  });

  it('leaves unrated photos without a badge in the viewer and says "Unrated" in the info panel', () => {
    showList(1);
    draw(
      <>
        <Viewer />
        <InfoPanel />
      </>,
    );
    expect(screen.queryByTestId('rating-badge')).toBeNull();
    expect(screen.getByTestId('info-unrated').textContent).toBe('Unrated');
  });

  it('marks a client pick shown from its web copy as not in this folder, without a size or path', () => {
    showList(1, 0, { ratingTag: 'keep', fileSize: 0, absolutePath: 'https://proof.test/m/x.jpg', remotePreviewUrl: 'https://proof.test/m/x.jpg' });
    draw(
      <>
        <Viewer />
        <InfoPanel />
      </>,
    );
    expect(screen.getAllByTestId('not-in-folder').map((mark) => mark.textContent)).toEqual([
      'Web copy · not in this folder',
      'Web copy · not in this folder',
    ]);
    expect(screen.queryByText(/0 B/)).toBeNull();
    expect(screen.queryByText('https://proof.test/m/x.jpg')).toBeNull();
  });
});

describe('ratings the catalogue has not stored yet', () => {
  const notice = () => screen.queryByTestId('ratings-not-saved')?.textContent ?? null;
  const viewerMark = () => screen.queryByTestId('rating-not-saved')?.textContent ?? null;

  it('say so with the reason on the photo and in the bar while writes fail, and stop once stored', () => {
    showList(3);
    draw(
      <>
        <WorkspaceBar />
        <Viewer />
      </>,
    );
    act(() => culling().applyRating('p0', 'keep'));
    // On its way to the catalogue: nothing to say yet.
    expect([notice(), viewerMark()]).toEqual([null, null]);
    act(() => culling().ratingsNotWritten('Failed: database is locked'));
    expect(notice()).toBe('Not saved yet: 1 rating— Failed: database is locked');
    expect(viewerMark()).toBe('Not saved yetFailed: database is locked');
    act(() => culling().applyRating('p1', 'reject'));
    expect(notice()).toBe('Not saved yet: 2 ratings— Failed: database is locked');
    act(() => {
      // The catalogue announces what it stored, then answers the write.
      culling().applyStoredRatings([['p0', { ratingTag: 'keep', stars: 0, colorLabel: 'none' }], ['p1', { ratingTag: 'reject', stars: 0, colorLabel: 'none' }]]);
      culling().ratingsWritten([...culling().ratingQueue]);
    });
    expect([notice(), viewerMark()]).toEqual([null, null]);
    expect(screen.getByTestId('rating-badge').textContent).toBe('Keep');
  });

  it('show on the viewer and the filmstrip over the rating the list was loaded with', () => {
    showList(2);
    act(() => culling().requeueRatings([['p0', { ratingTag: 'reject' }], ['p1', { ratingTag: 'keep' }]]));
    act(() => culling().setCurrentAsset(photo('p0')));
    draw(
      <>
        <Viewer />
        <Filmstrip />
      </>,
    );
    expect(screen.getByTestId('rating-badge').textContent).toBe('Reject');
    expect(screen.getAllByTestId('rating-mark').map((mark) => mark.getAttribute('aria-label'))).toEqual(['Reject', 'Keep']);
  });
});

describe('stars and colour labels', () => {
  const words = (id: string) => screen.getAllByTestId(id).map((mark) => mark.textContent);

  it('show as text on the viewer, the filmstrip cells and the info panel: stored ones, and queued ones over them', () => {
    showList(2, 0, { stars: 2, colorLabel: 'green' });
    act(() => culling().setCurrentAsset(culling().assetMap.get('p0')!));
    act(() => culling().applyRatingEdit('p0', { field: 'stars', value: 4 }));
    act(() => culling().applyRatingEdit('p1', { field: 'colorLabel', value: 'purple' }));
    draw(
      <>
        <Viewer />
        <Filmstrip />
        <InfoPanel />
      </>,
    );
    // The viewer, the two cells (the compact form), the info panel.
    expect(words('rating-stars')).toEqual(['★★★★', '★4', '★2', '★★★★']);
    expect(screen.getAllByTestId('rating-stars').map((stars) => stars.getAttribute('aria-label'))).toEqual([
      '4 stars',
      '4 stars',
      '2 stars',
      '4 stars',
    ]);
    expect(words('rating-label')).toEqual(['Green', 'Green', 'Purple', 'Green']);
  });

  it('show nothing for a photo without stars or label', () => {
    showList(1);
    draw(<Viewer />);
    expect(screen.queryByTestId('rating-marks')).toBeNull();
  });
});

describe('photos whose file the last scan did not find or could not read', () => {
  it.each([
    ['missing', { fileState: 'missing' }, 'Missing'],
    ['unreadable', { fileState: 'unreadable', fileError: 'Permission denied' }, 'UnreadablePermission denied'],
  ] as const)('a %s photo is marked in words on the viewer and its filmstrip cell, its rating kept', (_, fields, shown) => {
    showList(2, 0, { ratingTag: 'keep' });
    act(() => culling().setAssetMap([photo('p0', { ratingTag: 'keep', ...fields }), photo('p1')]));
    act(() => culling().setCurrentAsset(culling().assetMap.get('p0')!));
    draw(
      <>
        <Viewer />
        <Filmstrip />
      </>,
    );
    expect(screen.getByTestId('file-state-badge').textContent).toBe(shown);
    expect(screen.getByTestId('rating-badge').textContent).toBe('Keep');
    const marks = screen.getAllByTestId('file-state-mark');
    expect(marks.map((mark) => [mark.closest('button')!.dataset.index, mark.dataset.fileState])).toEqual([['0', fields.fileState]]);
    expect(marks[0]!.textContent).toBe(shown.replace('Permission denied', ''));
  });

  it('a photo whose file is there, or one without a state (a client pick), has no mark', () => {
    showList(2, 0, { fileState: 'present' });
    act(() => culling().setAssetMap([photo('p0', { fileState: 'present' }), photo('p1')]));
    draw(
      <>
        <Viewer />
        <Filmstrip />
      </>,
    );
    expect(screen.queryByTestId('file-state-badge')).toBeNull();
    expect(screen.queryAllByTestId('file-state-mark')).toEqual([]);
  });
});

describe('the workspace bar', () => {
  it('shows folder, position and counts, UNRATED with the unrated count; "Export keeps" under any filter, disabled at 0 keeps', async () => {
    act(() => culling().setFolders([folder('f1', { displayName: 'Wedding' })]));
    showList(3, 1);
    client.setQueryData(countsKey('f1'), { all: 3, keep: 0, maybe: 1, reject: 0, none: 2 });
    draw(<WorkspaceBar />);
    expect(screen.getByTestId('workspace-folder').textContent).toBe('Wedding');
    expect(screen.getByTestId('workspace-position').textContent).toBe('2 / 3');
    expect(screen.getByTestId('filter-all').textContent).toBe('ALL(3)');
    expect(screen.getByTestId('filter-unrated').textContent).toBe('UNRATED(2)');
    expect((screen.getByTestId('export-keeps') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId('filter-unrated'));
    expect(culling()).toMatchObject({ activeFilter: 'unrated', currentAssetIndex: 1 });
    act(() => client.setQueryData(countsKey('f1'), { all: 3, keep: 1, maybe: 1, reject: 0, none: 1 }));
    await waitFor(() => expect(screen.getByTestId('filter-keep').textContent).toBe('KEEP(1)'));
    expect((screen.getByTestId('export-keeps') as HTMLButtonElement).disabled).toBe(false);
  });

  it('the stars and label controls set the filter, and the pills count under it', async () => {
    showList(3);
    client.setQueryData(countsKey('f1'), { all: 3, keep: 2, maybe: 1, reject: 0, none: 0 });
    const atLeast3 = { stars: { count: 3, exactly: false }, labels: ['red', 'none'], blurry: false } as const;
    client.setQueryData(countsKey('f1', atLeast3), { all: 1, keep: 1, maybe: 0, reject: 0, none: 0 });
    const remove = registerCullingActions(cullingDeps({ store: useCullingStore, client }));
    try {
      draw(<WorkspaceBar />);
      expect(screen.getByTestId('filter-all').textContent).toBe('ALL(3)');
      fireEvent.change(screen.getByTestId('filter-stars'), { target: { value: 'atLeast3' } });
      fireEvent.click(screen.getByTestId('filter-label-none'));
      fireEvent.click(screen.getByTestId('filter-label-red'));
      await waitFor(() => expect(culling().refinement).toEqual(atLeast3));
      expect(screen.getByTestId('filter-label-red').getAttribute('aria-pressed')).toBe('true');
      expect(screen.getByTestId('filter-label-blue').getAttribute('aria-pressed')).toBe('false');
      await waitFor(() => expect(screen.getByTestId('filter-all').textContent).toBe('ALL(1)'));
      expect(screen.getByTestId('filter-maybe').textContent).toBe('MAYBE(0)');
      fireEvent.click(screen.getByTestId('filter-label-red'));
      fireEvent.change(screen.getByTestId('filter-stars'), { target: { value: 'exactly5' } });
      await waitFor(() => expect(culling().refinement).toEqual({ stars: { count: 5, exactly: true }, labels: ['none'], blurry: false }));
      // The blurry toggle narrows the same filter, and its counts come from the core.
      const blurry = { stars: { count: 5, exactly: true }, labels: ['none'], blurry: true } as const;
      client.setQueryData(countsKey('f1', blurry), { all: 2, keep: 0, maybe: 2, reject: 0, none: 0 });
      expect(screen.getByTestId('filter-blurry').getAttribute('title')).toBe('Photos whose sharpness score is below 35');
      fireEvent.click(screen.getByTestId('filter-blurry'));
      await waitFor(() => expect(culling().refinement).toEqual(blurry));
      expect(screen.getByTestId('filter-blurry').getAttribute('aria-pressed')).toBe('true');
      await waitFor(() => expect(screen.getByTestId('filter-maybe').textContent).toBe('MAYBE(2)'));
      fireEvent.click(screen.getByTestId('filter-blurry'));
      await waitFor(() => expect(culling().refinement.blurry).toBe(false));
    } finally {
      remove();
    }
  });

  it('while only the first window of the list is in, the position counts the whole list', () => {
    showList(3);
    client.setQueryData(countsKey('f1'), { all: 450, keep: 0, maybe: 0, reject: 0, none: 450 });
    act(() => culling().setAssetIds(culling().assetIds, true));
    draw(<WorkspaceBar />);
    expect(screen.getByTestId('workspace-position').textContent).toBe('1 / 450');
    act(() => culling().setAssetIds(culling().assetIds));
    expect(screen.getByTestId('workspace-position').textContent).toBe('1 / 3');
  });

  it('clicking the active filter changes nothing', () => {
    showList(3, 2);
    draw(<WorkspaceBar />);
    const before = culling();
    fireEvent.click(screen.getByTestId('filter-all'));
    expect(culling()).toBe(before);
  });
});

describe('the info panel and the detail view', () => {
  it('shows a 0-byte file as "0 B" and the default keys', () => {
    showList(1, 0, { fileSize: 0 });
    draw(<InfoPanel />);
    const panel = screen.getByTestId('info-panel');
    expect(panel.textContent).toContain('JPEG · 0 B');
    expect(panel.textContent).toContain('1 / F / Space');
  });

  it('shows the camera, lens and metrics as read, the stored text untouched, and the cache status in words', () => {
    showList(1, 0, { previewStatus: 'ready' });
    const stored = {
      assetId: 'p0',
      cameraMake: '"Canon", ""',
      cameraModel: '"Canon EOS R6  "',
      lensModel: '"RF24-70mm F2.8 L IS USM"',
      shutterSpeed: '1/14.999925',
      aperture: '2.8',
      iso: 800,
      focalLength: '70',
    };
    client.setQueryData(exifKey('p0'), stored);
    draw(<InfoPanel />);
    const panel = screen.getByTestId('info-panel').textContent;
    expect(panel).toContain('Canon EOS R6');
    expect(panel).not.toContain('"');
    expect(panel).toContain('RF24-70mm F2.8 L IS USM');
    expect(panel).toContain('1/15 · f/2.8 · ISO 800 · 70 mm');
    expect(panel).toContain('Ready');
    expect(client.getQueryData(exifKey('p0'))).toEqual({ ...stored });
  });

  it('a failure that arrives while the photo is on screen replaces "extracting" in the viewer and shows in the panel', () => {
    showList(2, 0, { mediaType: 'raw' });
    draw(
      <>
        <Viewer />
        <InfoPanel />
      </>,
    );
    expect(screen.getByTestId('viewer-placeholder').textContent).toContain('extracting preview');
    act(() => culling().applyPreviewFailed('p0', 'Unsupported RAW container'));
    expect(screen.getByTestId('viewer-preview-failed').textContent).toBe('p0.jpgNo preview in this fileUnsupported RAW container');
    expect(screen.getByTestId('info-preview-error').textContent).toBe('Unsupported RAW container');
    expect(screen.getByTestId('info-panel').textContent).toContain('Failed');
  });

  it("writes the key mapper's combinations for the shell's platform", async () => {
    setServices(fakeServices());
    const keep = DEFAULT_BINDINGS.find((binding) => binding.id === 'rating.keep.1')!;
    client.setQueryData(SHORTCUTS_KEY, [
      { ...keep, modifiers_meta: true },
      ...DEFAULT_BINDINGS.filter((binding) => binding !== keep),
    ]);
    showList(1);
    draw(<InfoPanel />);
    expect(await screen.findByText('Win+1 / F / Space')).toBeTruthy();
    expect(screen.getByTestId('info-panel').textContent).toContain('← / A · → / D Navigate');
  });

  it('zooms with the wheel and double-click and closes with Escape', () => {
    showList(1, 0, { previewCachePath: '/cache/p0.jpg' });
    act(() => useUiStore.getState().openDetailView());
    draw(<DetailView />);
    const layer = screen.getByTestId('detail-view');
    const label = () => screen.getByTestId('zoom-label').textContent;
    fireEvent.wheel(layer, { deltaY: 100 });
    expect(label()).toBe('Fit to screen');
    fireEvent.wheel(layer, { deltaY: -100 });
    expect(label()).toBe('120%');
    fireEvent.doubleClick(layer);
    expect(label()).toBe('Fit to screen');
    fireEvent.doubleClick(layer);
    expect(label()).toBe('100%');
    // A dialog over the view takes the Escape for itself.
    const sheet = document.createElement('div');
    sheet.setAttribute('role', 'dialog');
    document.body.append(sheet);
    fireEvent.keyDown(document, { key: 'Escape', code: 'Escape' });
    expect(useUiStore.getState().detailViewOpen).toBe(true);
    sheet.remove();
    fireEvent.keyDown(document, { key: 'Escape', code: 'Escape' });
    expect(useUiStore.getState().detailViewOpen).toBe(false);
  });

  it('a click on the photo at fit shows it at 100% with the clicked point under the pointer; the double-click it starts keeps 100%', () => {
    showList(1, 0, { previewCachePath: '/cache/p0.jpg' });
    act(() => useUiStore.getState().openDetailView());
    draw(<DetailView />);
    const image = screen.getByTestId('detail-image');
    // 4000 pixels wide, shown 1000 wide (a quarter) centred at (500, 400).
    Object.defineProperty(image, 'naturalWidth', { value: 4000 });
    image.getBoundingClientRect = () => ({ left: 0, top: 150, width: 1000, height: 500 }) as DOMRect;
    fireEvent.click(image, { clientX: 600, clientY: 300, detail: 1 });
    expect(screen.getByTestId('zoom-label').textContent).toBe('100%');
    // 100 px right of the centre at a quarter is 400 px at 100%: moved back by 300.
    expect(image.parentElement!.style.transform).toBe('translate(-300px, 300px) scale(1)');
    fireEvent.click(image, { clientX: 600, clientY: 300, detail: 2 });
    fireEvent.doubleClick(image, { clientX: 600, clientY: 300 });
    expect(screen.getByTestId('zoom-label').textContent).toBe('100%');
    // Zoomed in, a click does nothing (it may end a drag).
    fireEvent.click(image, { clientX: 10, clientY: 10, detail: 1 });
    expect(image.parentElement!.style.transform).toBe('translate(-300px, 300px) scale(1)');
  });

  it.each([
    ['a preview smaller than the sensor, at 100%', { width: 6000, height: 4000 }, '100%', true],
    ['the same preview fitted to the screen', { width: 6000, height: 4000 }, 'fit', false],
    ['a preview as large as the sensor', { width: 1620, height: 1080 }, '100%', false],
    ['a photo whose sensor size is unknown', { width: null, height: null }, '100%', false],
  ])('notes %s only when it is smaller, at 100%% and above', (_, sensor, zoom, noted) => {
    showList(1, 0, { previewCachePath: '/cache/p0.jpg', ...sensor });
    act(() => useUiStore.getState().openDetailView());
    draw(<DetailView />);
    if (zoom === '100%') fireEvent.click(screen.getByRole('button', { name: '100% (1:1)' }));
    const image = screen.getByTestId('detail-image');
    Object.defineProperty(image, 'naturalWidth', { value: 1620 });
    Object.defineProperty(image, 'naturalHeight', { value: 1080 });
    fireEvent.load(image);
    const note = screen.queryByTestId('detail-small-preview');
    expect(note?.textContent ?? null).toBe(noted ? "Embedded preview 1620×1080: smaller than the sensor's 6000×4000" : null);
  });

  it.each([
    ['unlocked', false, 'Fit to screen', undefined],
    ['locked', true, '100%', 'translate(30px, 20px) scale(1)'],
  ])('%s, the zoom and position after stepping to the next photo are the fit or the ones kept', (_, lock, label, transform) => {
    showList(2, 0, { previewCachePath: '/cache/p.jpg' });
    act(() => useUiStore.getState().openDetailView());
    draw(<DetailView />);
    if (lock) fireEvent.click(screen.getByTestId('detail-lock-zoom'));
    expect(screen.getByTestId('detail-lock-zoom').getAttribute('aria-pressed')).toBe(String(lock));
    const layer = screen.getByTestId('detail-view');
    fireEvent.doubleClick(layer);
    fireEvent.mouseDown(layer, { clientX: 10, clientY: 10 });
    fireEvent.mouseMove(layer, { clientX: 40, clientY: 30 });
    fireEvent.mouseUp(layer);
    act(() => {
      culling().goToNext();
      culling().setCurrentAsset(culling().assetMap.get('p1')!);
    });
    expect(screen.getByTestId('detail-image').getAttribute('alt')).toBe('p1.jpg');
    expect(screen.getByTestId('zoom-label').textContent).toBe(label);
    // The picture and its overlays move together.
    expect(screen.getByTestId('detail-image').parentElement!.style.transform || undefined).toBe(transform);
  });
});

describe('a RAW+JPEG pair', () => {
  it('is one photo marked "RAW+JPEG" on the viewer and its filmstrip cell, naming both files', () => {
    showList(2);
    const pair = photo('p0', { fileName: 'IMG_1.JPG', pairedAssetId: 'raw0', pairedExtension: 'CR2' });
    act(() => culling().setAssetMap([pair, photo('p1')]));
    act(() => culling().setCurrentAsset(pair));
    draw(
      <>
        <Viewer />
        <Filmstrip />
      </>,
    );
    const marks = screen.getAllByTestId('pair-mark');
    expect(marks.map((mark) => mark.textContent)).toEqual(['RAW+JPEG', 'RAW+JPEG']);
    expect(marks[0]!.title).toBe('One photo, two files: IMG_1.JPG, IMG_1.CR2');
    expect(marks.slice(1).map((mark) => mark.closest('button')!.dataset.index)).toEqual(['0']);
  });

  it('is marked "RAW+HEIF" when a HEIF stands for it', () => {
    showList(1);
    const pair = photo('p0', { fileName: 'IMG_1.HEIC', mediaType: 'other', pairedAssetId: 'raw0', pairedExtension: 'CR3' });
    act(() => culling().setAssetMap([pair]));
    act(() => culling().setCurrentAsset(pair));
    draw(<Viewer />);
    expect(screen.getByTestId('pair-mark').textContent).toBe('RAW+HEIF');
  });
});
