// The stack view of the list on screen, for drawing.
import { useBurstStore } from '../../stores/bursts';
import { useCullingStore } from '../../stores/culling';
import { shownStacks } from './logic/shownStacks';
import type { StackView } from './logic/stacks';

/** The culling list's stacks, drawn again when the list, its ratings or the groups change. */
export function useShownStacks(): StackView {
  const assetIds = useCullingStore((state) => state.assetIds);
  const assetMap = useCullingStore((state) => state.assetMap);
  const ratingQueue = useCullingStore((state) => state.ratingQueue);
  const groups = useBurstStore((state) => state.groups);
  const expanded = useBurstStore((state) => state.expanded);
  return shownStacks({ ...useCullingStore.getState(), assetIds, assetMap, ratingQueue }, { ...useBurstStore.getState(), groups, expanded });
}
