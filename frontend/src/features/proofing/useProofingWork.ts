// The proofing work the main layout runs while it is shown: the catalogue's
// project links and client selections brought into the stores, the CLIENT
// filter's list, the new-selection marks and the proofing actions.
import { useEffect } from 'react';
import { invoke } from '../../bridge';
import { useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { registerProofingActions } from './actions';
import { startClientFilter } from './filter/clientFilter';
import { loadPicks } from './picks/loadPicks';
import { startSeenSelections } from './sync/seenSelections';

export function useProofingWork(): void {
  useEffect(() => {
    loadPicks({ run: invoke, storage: localStorage, links: useProjectLinkStore, selections: useClientSelectionStore }).catch(
      (error: unknown) => console.error('Cannot load the proofing records:', error),
    );
    const stops = [
      startClientFilter({ culling: useCullingStore, selections: useClientSelectionStore, run: invoke }),
      startSeenSelections({ culling: useCullingStore, selections: useClientSelectionStore }),
      registerProofingActions(),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
}
