// Keeps the bursts store in step with the open folder: its groups are read
// when it opens and again shortly after the core has analysed more of its
// previews (the sharpest frames and the groups follow the analysis); the
// analyses read before are read again. It also keeps the photo on screen
// on a frame the list shows: one a stack folds away gives way to the frame
// the stack shows.
import type { QueryClient } from '@tanstack/react-query';
import type { Invoke, Listen } from '../../../bridge';
import { ANALYSES_KEY } from '../../../queries/analysis';
import type { BurstStore } from '../../../stores/bursts';
import type { CullingStore } from '../../../stores/culling';
import { shownStacks } from './shownStacks';
import { slotOf } from './stacks';

export interface BurstLoaderDeps {
  culling: CullingStore;
  bursts: BurstStore;
  client: QueryClient;
  invoke: Invoke;
  listen: Listen;
}

/** Milliseconds after the last `analysis://ready` before the groups are read again. */
export const GROUPS_SETTLE_MS = 400;

/** Starts following the open folder's groups; returns the function that stops it. */
export function startBurstLoader({ culling, bursts, client, invoke, listen }: BurstLoaderDeps): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Only the last read of a folder's groups is applied.
  let reading = 0;
  const read = (folderId: string | null) => {
    clearTimeout(timer);
    if (folderId === null) return;
    const ticket = ++reading;
    invoke('get_folder_groups', { folderId })
      .then((groups) => {
        if (ticket === reading && culling.getState().activeFolderId === folderId) bursts.getState().setGroups(folderId, groups);
      })
      .catch((error) => console.error('The folder groups could not be read:', error));
  };
  const showFolded = () => {
    const state = culling.getState();
    const view = shownStacks(state, bursts.getState());
    const position = state.currentAssetIndex;
    if (view.shown.length === 0 || view.shown[slotOf(view, position)] === position) return;
    const stack = view.stackOf.get(state.assetIds[position] ?? '');
    if (stack) state.goToIndex(state.assetIds.indexOf(view.chosen.get(stack.key)!));
  };
  read(culling.getState().activeFolderId);
  const stopStore = culling.subscribe((state, before) => {
    if (state.activeFolderId !== before.activeFolderId) read(state.activeFolderId);
    showFolded();
  });
  const stopBursts = bursts.subscribe(showFolded);
  const stopEvent = listen('analysis://ready', () => {
    // Scores are relative to the folder's sharpest photo, so a new analysis
    // can change every photo's score: all cached analyses are stale (only the
    // ones on screen are read again).
    void client.invalidateQueries({ queryKey: ANALYSES_KEY });
    clearTimeout(timer);
    timer = setTimeout(() => read(culling.getState().activeFolderId), GROUPS_SETTLE_MS);
  });
  return () => {
    clearTimeout(timer);
    stopStore();
    stopBursts();
    stopEvent();
  };
}
