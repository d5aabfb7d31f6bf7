// The proofing work the main layout runs while it is shown: the catalogue's
// project links and client selections brought into the stores, the CLIENT
// filter's fallback to "all", the new-selection marks and the proofing
// actions. The CLIENT filter's list is a source of the culling coordinator
// (see useCullingWork).
import { useEffect } from 'react';
import { invoke } from '../../bridge';
import { useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { registerProofingActions } from './actions';
import { startClientFilterFallback } from './filter/clientFilter';
import { loadPicks } from './picks/loadPicks';
import { startSeenSelections } from './sync/seenSelections';

export function useProofingWork(): void {
  useEffect(() => {
    loadPicks({ run: invoke, storage: localStorage, links: useProjectLinkStore, selections: useClientSelectionStore }).catch(
      (error: unknown) => console.error('Cannot load the proofing records:', error),
    );
    const stops = [
      startClientFilterFallback(useCullingStore, useClientSelectionStore),
      startSeenSelections({ culling: useCullingStore, selections: useClientSelectionStore }),
      registerProofingActions(),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
}
