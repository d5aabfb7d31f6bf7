// The proofing work the main layout runs while it is shown: the CLIENT
// filter's list and the proofing actions.
import { useEffect } from 'react';
import { invoke } from '../../bridge';
import { useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { registerProofingActions } from './actions';
import { startClientFilter } from './filter/clientFilter';

export function useProofingWork(): void {
  useEffect(() => {
    const stops = [startClientFilter({ culling: useCullingStore, selections: useClientSelectionStore, run: invoke }), registerProofingActions()];
    return () => stops.forEach((stop) => stop());
  }, []);
}
