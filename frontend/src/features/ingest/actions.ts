// "Ingest from card…" in the shared action registry.
import { INGEST_ACTION } from '../../actions/ids';
import { registerAction, type Action } from '../../actions/registry';
import { useIngestStore } from './ingestStore';

export const INGEST_ACTIONS: Action[] = [{ id: INGEST_ACTION.fromCard, run: () => useIngestStore.getState().openIngest() }];

/** Registers the ingest actions; returns the function that removes them. */
export function registerIngestActions(): () => void {
  const removers = INGEST_ACTIONS.map(registerAction);
  return () => removers.forEach((remove) => remove());
}
