// The culling workflow's actions in the shared action registry: stepping
// (one photo, ten at a time, to the first or last), folder stepping, rating,
// clearing, stars and colour labels, undoing and redoing a rating, the rating
// filters and the stars and label filters beside them, importing a
// folder, rescanning the open folder, exporting its keeps, writing its
// ratings to XMP sidecars, opening the detail view, locking its zoom and
// leaving it (and the compare view under it). In the compare view the
// rating keys rate the active pane's photo and stepping changes its
// candidates. Keys, the command palette and menus run them by id.
import type { QueryClient } from '@tanstack/react-query';
import { CULLING_ACTION } from '../../../actions/ids';
import { registerAction, type Action } from '../../../actions/registry';
import { PREFERENCES_KEY, type AppPreferences } from '../../../queries/preferences';
import type { RatingTag } from '../../../records/library';
import {
  shownParts,
  shownRating,
  type CullingFilter,
  type CullingStore,
  type RatingChange,
  type RatingEdit,
  type RatingRefinement,
} from '../../../stores/culling';
import type { SelectionStore } from '../../../stores/selection';
import { useUiStore } from '../../../stores/ui';
import { compareOpen, compareRatingTarget, leaveCompare, stepCompare } from './compare';
import { countRatingChange } from './liveCounts';
import { ratingTargets } from './selecting';
import { toggledLabel } from '../../../lib/ratingFilter';
import { steppedPosition, type StackView } from './stacks';

/** The commands that set the current photo's rating, with the rating they set. */
export const RATING_COMMANDS: Readonly<Record<string, RatingTag>> = {
  [CULLING_ACTION.keep]: 'keep',
  [CULLING_ACTION.maybe]: 'maybe',
  [CULLING_ACTION.reject]: 'reject',
  [CULLING_ACTION.clear]: 'none',
};

/** The commands that set the current photo's stars or colour label, with the part they set. */
export const MARK_COMMANDS: Readonly<Record<string, RatingEdit>> = {
  [CULLING_ACTION.stars0]: { field: 'stars', value: 0 },
  [CULLING_ACTION.stars1]: { field: 'stars', value: 1 },
  [CULLING_ACTION.stars2]: { field: 'stars', value: 2 },
  [CULLING_ACTION.stars3]: { field: 'stars', value: 3 },
  [CULLING_ACTION.stars4]: { field: 'stars', value: 4 },
  [CULLING_ACTION.stars5]: { field: 'stars', value: 5 },
  [CULLING_ACTION.labelRed]: { field: 'colorLabel', value: 'red' },
  [CULLING_ACTION.labelYellow]: { field: 'colorLabel', value: 'yellow' },
  [CULLING_ACTION.labelGreen]: { field: 'colorLabel', value: 'green' },
  [CULLING_ACTION.labelBlue]: { field: 'colorLabel', value: 'blue' },
  [CULLING_ACTION.labelPurple]: { field: 'colorLabel', value: 'purple' },
  [CULLING_ACTION.labelNone]: { field: 'colorLabel', value: 'none' },
};

/** The commands that show a rating filter, with the filter. */
export const FILTER_COMMANDS: Readonly<Record<string, CullingFilter>> = {
  [CULLING_ACTION.filterAll]: 'all',
  [CULLING_ACTION.filterKeep]: 'keep',
  [CULLING_ACTION.filterMaybe]: 'maybe',
  [CULLING_ACTION.filterReject]: 'reject',
  [CULLING_ACTION.filterUnrated]: 'unrated',
  [CULLING_ACTION.filterClient]: 'client-selected',
};

/** The commands that change the stars and label filter, with the change each makes. */
export const REFINEMENT_COMMANDS: Readonly<Record<string, (refinement: RatingRefinement) => RatingRefinement>> = {
  [CULLING_ACTION.starsAny]: (refinement) => ({ ...refinement, stars: null }),
  ...Object.fromEntries(
    ([1, 2, 3, 4, 5] as const).flatMap((count) => {
      const stars = (exactly: boolean) => (refinement: RatingRefinement) => ({ ...refinement, stars: { count, exactly } });
      return [
        [CULLING_ACTION[`starsAtLeast${count}`], stars(false)],
        [CULLING_ACTION[`starsExactly${count}`], stars(true)],
      ];
    }),
  ),
  [CULLING_ACTION.labelsAny]: (refinement) => ({ ...refinement, labels: [] }),
  [CULLING_ACTION.labelFilterRed]: (refinement) => toggledLabel(refinement, 'red'),
  [CULLING_ACTION.labelFilterYellow]: (refinement) => toggledLabel(refinement, 'yellow'),
  [CULLING_ACTION.labelFilterGreen]: (refinement) => toggledLabel(refinement, 'green'),
  [CULLING_ACTION.labelFilterBlue]: (refinement) => toggledLabel(refinement, 'blue'),
  [CULLING_ACTION.labelFilterPurple]: (refinement) => toggledLabel(refinement, 'purple'),
  [CULLING_ACTION.labelFilterNone]: (refinement) => toggledLabel(refinement, 'none'),
  [CULLING_ACTION.possiblyBlurry]: (refinement) => ({ ...refinement, blurry: !refinement.blurry }),
};

/** How many photos PageUp and PageDown move. */
export const PAGE_STEP = 10;

/**
 * The position `by` photos away from `index` in a list of `count`, held
 * inside the list; -1 for an empty list.
 */
export function steppedIndex(index: number, count: number, by: number): number {
  if (count <= 0) return -1;
  return Math.min(count - 1, Math.max(0, index + by));
}

export interface CullingActionDeps {
  store: CullingStore;
  /** The selected photos, which rating actions apply to when there are several. */
  selection: SelectionStore;
  client: QueryClient;
  /** Writes the rating queue now (before stepping to another folder); resolves once it is written. */
  flushRatings: () => void | Promise<void>;
  /** Scans the folder again (new files added, gone ones removed, ratings kept). */
  rescanFolder: (folderId: string) => void;
  /** Writes every rated photo of the folder to its XMP sidecar, as a task. */
  writeFolderSidecars: (folderId: string) => void | Promise<void>;
  /** Asks for a folder and adds it to the library. */
  importFolder: () => void | Promise<void>;
  /** Asks for a destination and copies the folder's keeps there, as a task. */
  exportKeeps: (folderId: string) => void | Promise<void>;
  /** Tells the user what undo or redo changed: the photo's file name, its rating before and after, and how many photos changed with it. */
  tellRatingChange: (fileName: string, from: RatingTag, to: RatingTag, photos: number) => void;
  /** Whether the CLIENT filter can be shown for the folder (it has client picks). */
  offersClientFilter: (folderId: string) => boolean;
  /** Takes a step forward that is not the list's (to the next photo opened from outside); false when it takes none. */
  stepElsewhere: () => boolean;
  /** Tells the user that a rating key rated nothing: the active pane of the compare view shows no picture. */
  tellNothingToRate?: () => void;
  /** The list's bursts and brackets, whose folded frames stepping passes over; none when absent. */
  stacks?: () => StackView;
}

/**
 * The list position `by` photos away from `index` in a list of `count`,
 * held inside the list, a folded stack counting as one photo; -1 for an empty list.
 */
export function listStep({ stacks }: CullingActionDeps, index: number, count: number, by: number): number {
  const view = stacks?.();
  if (!view || count <= 0) return steppedIndex(index, count, by);
  return steppedPosition(view, steppedIndex(index, count, 0), by);
}

/** One photo on: the step `stepElsewhere` takes, else the list's. */
export function stepForward(deps: CullingActionDeps): void {
  if (deps.stepElsewhere()) return;
  const { currentAssetIndex, assetIds, goToIndex } = deps.store.getState();
  goToIndex(listStep(deps, currentAssetIndex, assetIds.length, 1));
}

/**
 * The photos the rating keys act on: in the compare view the active pane's
 * (and the user is told when that pane shows no picture), else the photos
 * of the selection when it holds several, else the photo on screen (see
 * ratingTargets); none for a client's pick shown from its web copy, which
 * is not one of the photographer's photos.
 */
function rated({ store, selection, tellNothingToRate }: CullingActionDeps): string[] {
  const state = store.getState();
  const compared = compareRatingTarget(state);
  if (compared === null) tellNothingToRate?.();
  if (compared !== undefined) return compared && !compared.remotePreviewUrl ? [compared.id] : [];
  if (state.currentAsset?.remotePreviewUrl) return [];
  return ratingTargets(state, selection.getState());
}

/**
 * Rates the photos the rating keys act on (see rated) with `tag`, in one
 * step of undo; after a single photo, steps on when auto-advance is on
 * (also while the preferences are not loaded yet) and it is not the last.
 * Clearing the rating ("none"), a selection, the compare view's panes and a
 * client's pick shown from its web copy stay where they are.
 */
export function ratePhoto(deps: CullingActionDeps, tag: RatingTag): void {
  const { store, client } = deps;
  const targets = rated(deps);
  const state = store.getState();
  for (const id of targets) {
    const folderId = (state.currentAsset?.id === id ? state.currentAsset : state.assetMap.get(id))?.folderId;
    if (folderId) countRatingChange(client, folderId, shownParts(state, id), shownRating(state, id), tag);
  }
  if (targets.length > 0) state.applyRatingEdits(targets.map((id) => [id, { field: 'ratingTag', value: tag }]));
  if (tag === 'none' || targets.length !== 1 || compareOpen() || state.currentAsset?.remotePreviewUrl) return;
  const preferences = client.getQueryData<AppPreferences>(PREFERENCES_KEY);
  if (preferences?.auto_advance_after_rating ?? true) stepForward(deps);
}

/**
 * Gives the photos the rating keys act on (see rated) the stars or colour
 * label of `edit` in one step of undo; they stay on screen, so stars and a
 * label can follow a flag.
 */
export function markPhoto(deps: CullingActionDeps, edit: RatingEdit): void {
  const targets = rated(deps);
  if (targets.length > 0) deps.store.getState().applyRatingEdits(targets.map((id) => [id, edit]));
}

/**
 * Takes back (undo) or makes again (redo) the last rating change: the
 * photo goes back on screen, the counts follow and the change is told. A
 * photo that has left the filtered list is written at once, so the list
 * read after the write brings it back on screen.
 */
export function revisitRating(deps: CullingActionDeps, way: 'undo' | 'redo'): RatingChange | null {
  // Web copies of client picks are never rated, so every change in the history is one of the photographer's photos.
  const state = deps.store.getState();
  const futureBefore = state.ratingFuture;
  const change = way === 'undo' ? state.undoRating() : state.redoRating();
  if (!change) return null;
  // Every change of the step moves the counts; the one gone to is told.
  const futureAfter = deps.store.getState().ratingFuture;
  const changes = way === 'undo' ? futureAfter.slice(futureBefore.length) : futureBefore.slice(futureAfter.length);
  const sides = (c: RatingChange) => (way === 'undo' ? [c.after, c.before] : [c.before, c.after]) as [RatingTag, RatingTag];
  const after = deps.store.getState();
  for (const each of changes)
    if (each.field === 'ratingTag')
      countRatingChange(deps.client, each.folderId, shownParts(after, each.assetId), ...sides(each));
  if (change.field === 'ratingTag') deps.tellRatingChange(change.fileName, ...sides(change), changes.length);
  if (deps.store.getState().returnTo !== null) void deps.flushRatings();
  return change;
}

/** The culling actions for `deps`. */
export function cullingActions(deps: CullingActionDeps): Action[] {
  const culling = () => deps.store.getState();
  // Runs `run` on the open folder (nothing without one); its promise is the action's.
  const withFolder =
    (run: (folderId: string) => void | Promise<void>) =>
    (): void | Promise<void> => {
      const { activeFolderId } = culling();
      return activeFolderId === null ? undefined : run(activeFolderId);
    };
  const jump = (to: (index: number, count: number) => number) => () => {
    const { currentAssetIndex, assetIds, goToIndex } = culling();
    goToIndex(to(currentAssetIndex, assetIds.length));
  };
  const step = (by: number) => jump((index, count) => listStep(deps, index, count, by));
  return [
    { id: CULLING_ACTION.next, run: () => void (stepCompare(deps.store, 1) || stepForward(deps)) },
    { id: CULLING_ACTION.prev, run: () => void (stepCompare(deps.store, -1) || step(-1)()) },
    { id: CULLING_ACTION.first, run: jump((_, count) => listStep(deps, 0, count, 0)) },
    { id: CULLING_ACTION.last, run: jump((_, count) => listStep(deps, count - 1, count, 0)) },
    { id: CULLING_ACTION.pageNext, run: step(PAGE_STEP) },
    { id: CULLING_ACTION.pagePrev, run: step(-PAGE_STEP) },
    {
      id: CULLING_ACTION.folderNext,
      run: () => {
        deps.flushRatings();
        culling().goToNextFolder();
      },
    },
    {
      id: CULLING_ACTION.folderPrev,
      run: () => {
        deps.flushRatings();
        culling().goToPrevFolder();
      },
    },
    ...Object.entries(RATING_COMMANDS).map(([id, tag]) => ({ id, run: () => ratePhoto(deps, tag) })),
    ...Object.entries(MARK_COMMANDS).map(([id, edit]) => ({ id, run: () => markPhoto(deps, edit) })),
    { id: CULLING_ACTION.undo, run: () => void revisitRating(deps, 'undo') },
    { id: CULLING_ACTION.redo, run: () => void revisitRating(deps, 'redo') },
    ...Object.entries(FILTER_COMMANDS).map(([id, filter]) => ({
      id,
      run: withFolder((folderId) => {
        if (filter === 'client-selected' && !deps.offersClientFilter(folderId)) return;
        culling().setActiveFilter(filter);
      }),
    })),
    ...Object.entries(REFINEMENT_COMMANDS).map(([id, change]) => ({
      id,
      run: withFolder(() => culling().setRefinement(change(culling().refinement))),
    })),
    { id: CULLING_ACTION.importFolder, run: () => deps.importFolder() },
    {
      id: CULLING_ACTION.rescan,
      run: withFolder((folderId) => {
        deps.flushRatings();
        deps.rescanFolder(folderId);
      }),
    },
    {
      id: CULLING_ACTION.exportKeeps,
      // The keeps still queued are committed first, so the export takes them too.
      run: withFolder(async (folderId) => {
        await deps.flushRatings();
        await deps.exportKeeps(folderId);
      }),
    },
    {
      id: CULLING_ACTION.writeSidecars,
      // The ratings still queued here are committed first, so the sidecars
      // carry them too.
      run: async () => {
        const { activeFolderId } = culling();
        if (activeFolderId === null) return;
        await deps.flushRatings();
        await deps.writeFolderSidecars(activeFolderId);
      },
    },
    {
      id: CULLING_ACTION.openDetail,
      run: () => {
        if (culling().currentAsset) useUiStore.getState().openDetailView();
      },
    },
    {
      id: CULLING_ACTION.grid,
      run: () => {
        const ui = useUiStore.getState();
        ui.setCullingView(ui.cullingView === 'grid' ? 'loupe' : 'grid');
      },
    },
    { id: CULLING_ACTION.lockZoom, run: () => useUiStore.getState().toggleDetailZoomLock() },
    {
      id: CULLING_ACTION.exitDetail,
      // Escape leaves the detail view first, then the compare view under it.
      run: () => {
        const ui = useUiStore.getState();
        if (ui.detailViewOpen) ui.closeDetailView();
        else if (ui.cullingView === 'compare') leaveCompare(deps.store);
      },
    },
  ];
}

/** Registers the culling actions; returns the function that removes them. */
export function registerCullingActions(deps: CullingActionDeps): () => void {
  const removers = cullingActions(deps).map(registerAction);
  return () => removers.forEach((remove) => remove());
}
