// Culling action dependencies for tests: everything outside the store and
// the read cache does nothing unless a test gives its own.
import { QueryClient } from '@tanstack/react-query';
import { createCullingStore } from '../../../stores/culling';
import { createSelectionStore } from '../../../stores/selection';
import { createBurstStore } from '../../../stores/bursts';
import type { BurstActionDeps } from './burstActions';
import type { CullingActionDeps } from './cullingActions';
import { shownStacks } from './shownStacks';

/** Deps over a fresh store and read cache (or the given ones), with `given` in place of the defaults. */
export function cullingDeps(given: Partial<CullingActionDeps> = {}): CullingActionDeps {
  return {
    store: createCullingStore(),
    selection: createSelectionStore(),
    client: new QueryClient({ defaultOptions: { queries: { retry: false } } }),
    flushRatings: () => {},
    rescanFolder: () => {},
    writeFolderSidecars: () => {},
    importFolder: () => {},
    exportKeeps: () => {},
    tellRatingChange: () => {},
    offersClientFilter: () => false,
    stepElsewhere: () => false,
    ...given,
  };
}

/** cullingDeps with a fresh bursts store whose stacks stepping follows. */
export function burstDeps(given: Partial<BurstActionDeps> = {}): BurstActionDeps {
  const base = cullingDeps(given);
  const bursts = given.bursts ?? createBurstStore();
  const stacks = () => shownStacks(base.store.getState(), bursts.getState());
  return { ...base, bursts, stacks, ...given };
}
