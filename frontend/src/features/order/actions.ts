// The order actions in the shared action registry: sorting the open folder
// by file name, capture time or sharpness, and opening its camera clocks.
import type { QueryClient } from '@tanstack/react-query';
import { ORDER_ACTION } from '../../actions/ids';
import { registerAction, type Action } from '../../actions/registry';
import type { Invoke } from '../../bridge';
import { errorText } from '../../lib/errors';
import type { FolderSortOrder } from '../../records/library';
import type { CullingStore } from '../../stores/culling';
import { useCameraClocksStore } from './cameraClocksStore';
import { setFolderSortOrder } from './folderOrder';

export interface OrderActionDeps {
  store: CullingStore;
  client: QueryClient;
  invoke: Invoke;
  /** Tells the user a sort order was not stored, with the back end's error text. */
  tellSortFailed(error: string): void;
}

/** The order actions; each does nothing without an open folder. */
export function orderActions(deps: OrderActionDeps): Action[] {
  const folderId = () => deps.store.getState().activeFolderId;
  const sortBy = (order: FolderSortOrder) => async () => {
    const id = folderId();
    if (id === null) return;
    await setFolderSortOrder(id, order, deps).catch((error: unknown) => deps.tellSortFailed(errorText(error)));
  };
  return [
    { id: ORDER_ACTION.sortByFileName, run: sortBy('file_name') },
    { id: ORDER_ACTION.sortByCaptureTime, run: sortBy('capture_time') },
    { id: ORDER_ACTION.sortBySharpness, run: sortBy('sharpness') },
    {
      id: ORDER_ACTION.cameraClocks,
      run: () => {
        const id = folderId();
        if (id !== null) useCameraClocksStore.getState().openFor(id);
      },
    },
  ];
}

/** Registers the order actions; returns the function that removes them. */
export function registerOrderActions(deps: OrderActionDeps): () => void {
  const removers = orderActions(deps).map(registerAction);
  return () => removers.forEach((remove) => remove());
}
