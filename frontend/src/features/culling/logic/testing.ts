// Culling action dependencies for tests: everything outside the store and
// the read cache does nothing unless a test gives its own.
import { QueryClient } from '@tanstack/react-query';
import { createCullingStore } from '../../../stores/culling';
import { createSelectionStore } from '../../../stores/selection';
import type { CullingActionDeps } from './cullingActions';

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
