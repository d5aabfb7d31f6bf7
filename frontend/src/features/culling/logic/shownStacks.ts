// The stacks of the list on screen: the culling store's list and ratings
// with the bursts store's groups, worked out once per change of either.
import type { BurstFields } from '../../../stores/bursts';
import { shownRating, type CullingFields } from '../../../stores/culling';
import { listStacks, stackView, type StackView } from './stacks';

type Inputs = [CullingFields['assetIds'], CullingFields['assetMap'], CullingFields['ratingQueue'], BurstFields['groups'], BurstFields['expanded']];

let last: { inputs: Inputs; view: StackView } | null = null;

/**
 * The stack view of the culling list under `bursts`: the same object while
 * the list, the loaded photos, the queued ratings, the groups and the
 * unfolded stacks stay the same (stepping does not work it out again).
 */
export function shownStacks(culling: CullingFields, bursts: BurstFields): StackView {
  const inputs: Inputs = [culling.assetIds, culling.assetMap, culling.ratingQueue, bursts.groups, bursts.expanded];
  if (last && last.inputs.every((input, at) => input === inputs[at])) return last.view;
  const isKept = (id: string) => shownRating(culling, id) === 'keep';
  const partnerOf = (id: string) => culling.assetMap.get(id)?.pairedAssetId;
  const stacks = listStacks(culling.assetIds, bursts.groups, partnerOf);
  const view = stackView(culling.assetIds, stacks, bursts.expanded, isKept);
  last = { inputs, view };
  return view;
}
