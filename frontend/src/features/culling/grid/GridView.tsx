// The grid view of the culling screen: every photo of the list as a cell,
// a folded burst or bracket as one cell with its frame count (the same
// folded list the filmstrip steps through), only the rows in view (and a
// few around) drawn, the scroll height always that of the whole list. The cell size comes from the UI store (slider,
// Ctrl + and Ctrl −); the scroll position is kept per folder as the photo
// at the top-left corner. Cell pictures load visible first, then ahead in
// the scroll direction (see cellLoader).
import { Image as ImageIcon, Loader2 } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { FirstRunImport } from '../../library/FirstRunImport';
import { viewKeysFree } from '../logic/keyReach';
import { Placeholder } from '../Placeholder';
import { cellSource } from '../logic/imageSource';
import { clickPhoto, type SelectingDeps } from '../logic/selecting';
import { shownStacks } from '../logic/shownStacks';
import { shownIds, shownSlot, slotOf, stackMarks } from '../logic/stacks';
import { useShownStacks } from '../useShownStacks';
import { useBurstStore } from '../../../stores/bursts';
import { useCullingStore } from '../../../stores/culling';
import { useSelectionStore } from '../../../stores/selection';
import { GRID_CELL, useUiStore } from '../../../stores/ui';
import { createCellLoader, loadPicture } from './cellLoader';
import { GridCell } from './GridCell';
import { handleGridKey } from './gridKeys';
import { drawnRange, gridMetrics, GRID_GAP, rowsPerScreen, scrollToShow } from './gridLayout';

/** The one loader of cell pictures: what it loaded stays drawable when the grid comes back. */
const cellLoader = createCellLoader({ load: loadPicture });

/** The grid's list as the filmstrip folds it. */
const stacksNow = () => shownStacks(useCullingStore.getState(), useBurstStore.getState());

/** Ranges and Ctrl+A in the grid select the shown cells: a folded stack gives its shown frame only. */
const SELECTING: SelectingDeps = {
  culling: useCullingStore,
  selection: useSelectionStore,
  shown: () => shownIds(stacksNow(), useCullingStore.getState().assetIds),
};

export function GridView() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const ids = useCullingStore((state) => state.assetIds);
  const assets = useCullingStore((state) => state.assetMap);
  const index = useCullingStore((state) => state.currentAssetIndex);
  const scanning = useCullingStore((state) => state.isScanning);
  const partial = useCullingStore((state) => state.listPartial);
  const selected = useSelectionStore((state) => state.ids);
  const cellSize = useUiStore((state) => state.gridCellSize);
  const stacks = useShownStacks();
  const groupsOf = useBurstStore((state) => state.folderId);
  // The grid lays out the shown photos: slots of `stacks.shown`, not list positions.
  const count = stacks.shown.length;
  const currentSlot = shownSlot(stacks, ids, index);
  const scroller = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState({ top: 0, width: 800, height: 600 });
  const direction = useRef<1 | -1>(1);
  const metrics = useMemo(() => gridMetrics(box.width, cellSize), [box.width, cellSize]);
  const deviceSide = cellSize * (window.devicePixelRatio || 1);

  // The size of the scroller, measured now and on every resize.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => setBox((now) => ({ ...now, width: element.clientWidth, height: element.clientHeight }));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [folderId, ids.length === 0]);

  // Back to the folder's own position, else to the photo on screen, when the folder or its list arrives.
  const placed = useRef<string | null>(null);
  useLayoutEffect(() => {
    const element = scroller.current;
    // A first window of the list waits for the whole, and the list for its stacks: the saved position may lie beyond it.
    if (!element || folderId === null || ids.length === 0 || partial || groupsOf !== folderId || placed.current === folderId) return;
    placed.current = folderId;
    // Laid out by the scroller's own width: the measured box may not have caught up yet.
    const laidOut = gridMetrics(element.clientWidth, cellSize);
    const saved = useUiStore.getState().gridTop[folderId];
    const top =
      saved !== undefined
        ? Math.floor(Math.min(slotOf(stacks, saved), count - 1) / laidOut.columns) * laidOut.rowHeight
        : scrollToShow(currentSlot, 0, element.clientHeight, laidOut);
    element.scrollTop = top;
    setBox({ top: element.scrollTop, width: element.clientWidth, height: element.clientHeight });
  }, [folderId, groupsOf, ids, partial, cellSize, currentSlot, stacks, count]);

  // The photo on screen stays in view as keys move it (not when the grid comes back at its own position).
  const shownIndex = useRef(index);
  useEffect(() => {
    const element = scroller.current;
    if (shownIndex.current === index) return;
    shownIndex.current = index;
    if (!element || currentSlot < 0) return;
    const top = scrollToShow(currentSlot, element.scrollTop, element.clientHeight, metrics);
    if (top !== element.scrollTop) element.scrollTop = top;
  }, [index, currentSlot, metrics]);

  const onScroll = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const top = element.scrollTop;
    setBox((now) => {
      if (top !== now.top) direction.current = top > now.top ? 1 : -1;
      return top === now.top ? now : { ...now, top };
    });
    // Kept as the list position of the photo at the top-left corner: it holds while stacks fold and unfold.
    const slot = Math.floor(top / metrics.rowHeight) * metrics.columns;
    if (folderId !== null) useUiStore.getState().setGridTop(folderId, stacks.shown[slot] ?? 0);
  }, [folderId, metrics, stacks]);

  const { start, end } = drawnRange(box.top, box.height, metrics, count);

  // Cell pictures: the visible cells first, then a screen ahead in the scroll direction.
  useEffect(() => {
    const visible = drawnRange(box.top, box.height, metrics, stacks.shown.length, 0);
    const screen = visible.end - visible.start;
    const slots = stacks.shown;
    const ahead =
      direction.current > 0
        ? slots.slice(visible.end, visible.end + screen)
        : slots.slice(Math.max(0, visible.start - screen), visible.start).reverse();
    const order = [...slots.slice(visible.start, visible.end), ...ahead];
    const urls = order.flatMap((position) => cellSource(assets.get(ids[position]!), deviceSide) ?? []);
    cellLoader.want(urls);
  }, [box.top, box.height, metrics, ids, stacks, assets, deviceSide]);

  // The grid's own keys, before the app's bindings.
  useEffect(() => {
    const listener = (event: KeyboardEvent) => {
      if (!viewKeysFree(useUiStore.getState().detailViewOpen)) return;
      const element = scroller.current;
      handleGridKey(event, {
        ...SELECTING,
        layout: () => ({ columns: metrics.columns, rows: rowsPerScreen(element?.clientHeight ?? 0, metrics) }),
        stacks: stacksNow,
        openLoupe: () => useUiStore.getState().openLoupeFromGrid(),
        resizeCells: (by) => useUiStore.getState().setGridCellSize(useUiStore.getState().gridCellSize + by),
      });
    };
    window.addEventListener('keydown', listener, true);
    return () => window.removeEventListener('keydown', listener, true);
  }, [metrics]);

  const onClick = useCallback((at: number, event: MouseEvent) => {
    const id = useCullingStore.getState().assetIds[at];
    if (id !== undefined) clickPhoto(SELECTING, id, { shift: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
  }, []);
  const onOpen = useCallback((at: number) => {
    useCullingStore.getState().goToIndex(at);
    useUiStore.getState().openLoupeFromGrid();
  }, []);

  if (folderId === null) return <FirstRunImport />;
  if (ids.length === 0 && scanning)
    return <Placeholder icon={<Loader2 size={40} className="animate-spin" />}>{t('workspace.scanning')}</Placeholder>;
  if (ids.length === 0) return <Placeholder icon={<ImageIcon size={40} />}>{t('workspace.noPhotos')}</Placeholder>;

  const rows = Math.ceil(count / metrics.columns);
  const cells = [];
  for (let slot = start; slot < end; slot += 1) {
    const at = stacks.shown[slot]!;
    const id = ids[at]!;
    const asset = assets.get(id);
    cells.push(
      <GridCell
        key={id}
        asset={asset}
        index={at}
        cellUrl={cellSource(asset, deviceSide)}
        loader={cellLoader}
        size={cellSize}
        left={GRID_GAP + (slot % metrics.columns) * metrics.columnWidth}
        top={GRID_GAP + Math.floor(slot / metrics.columns) * metrics.rowHeight}
        current={slot === currentSlot}
        selected={selected.has(id)}
        onClick={onClick}
        onOpen={onOpen}
        {...stackMarks(stacks, id)}
      />,
    );
  }
  return (
    <div data-testid="grid-view" className="flex h-full min-h-0 flex-col">
      <div
        ref={scroller}
        role="grid"
        aria-label={t('grid.label')}
        aria-multiselectable
        data-columns={metrics.columns}
        onScroll={onScroll}
        className="relative min-h-0 flex-1 overflow-y-auto overflow-x-hidden"
      >
        <div style={{ height: GRID_GAP + rows * metrics.rowHeight }} className="relative">
          {cells}
        </div>
      </div>
      <GridFooter count={selected.size} />
    </div>
  );
}

/** The footer under the grid: how many photos are selected and the cell size slider. */
function GridFooter({ count }: { count: number }) {
  const { t } = useTranslation();
  const cellSize = useUiStore((state) => state.gridCellSize);
  return (
    <div className="flex h-8 shrink-0 items-center justify-end gap-3 border-t border-line px-4 text-xs text-ink-muted">
      {count > 1 && <span data-testid="grid-selected-count">{t('grid.selected', { count })}</span>}
      <label className="flex items-center gap-2">
        <span>{t('grid.cellSize')}</span>
        <input
          type="range"
          data-testid="grid-cell-size"
          min={GRID_CELL.min}
          max={GRID_CELL.max}
          step={GRID_CELL.step}
          value={cellSize}
          onChange={(event) => useUiStore.getState().setGridCellSize(Number(event.target.value))}
          className="w-32"
        />
      </label>
    </div>
  );
}
