// The proofing actions in the shared action registry.
import { PROOFING_ACTION } from '../../actions/ids';
import { registerAction, type Action } from '../../actions/registry';
import { runClientSync } from './sync/runSync';

export { PROOFING_ACTION };

export const PROOFING_ACTIONS: Action[] = [
  { id: PROOFING_ACTION.syncClientSelections, run: () => void runClientSync() },
];

/** Registers the proofing actions; returns the function that removes them. */
export function registerProofingActions(): () => void {
  const removers = PROOFING_ACTIONS.map(registerAction);
  return () => removers.forEach((remove) => remove());
}
