// Order action dependencies for tests: a fresh store and read cache, a back
// end that answers nothing, and no messages, unless a test gives its own.
import { QueryClient } from '@tanstack/react-query';
import { createCullingStore } from '../../stores/culling';
import type { OrderActionDeps } from './actions';

/** Deps over a fresh store and read cache, with `given` in place of the defaults. */
export function orderDeps(given: Partial<OrderActionDeps> = {}): OrderActionDeps {
  return {
    store: createCullingStore(),
    client: new QueryClient({ defaultOptions: { queries: { retry: false } } }),
    invoke: (() => Promise.reject('no back end')) as unknown as OrderActionDeps['invoke'],
    tellSortFailed: () => {},
    ...given,
  };
}
