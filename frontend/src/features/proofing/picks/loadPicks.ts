// Bringing the catalogue's project links and client selections into the
// page's stores, after taking the page's old local-storage records into the
// catalogue once.
import type { Invoke } from '../../../bridge';
import { CLIENT_SELECTION_KEY, type ClientSelectionState } from '../../../stores/clientSelection';
import { PROJECT_LINKS_KEY, type ProjectLinkState } from '../../../stores/projectLinks';

export interface LoadPicksDependencies {
  run: Invoke;
  storage: Pick<Storage, 'getItem' | 'removeItem'>;
  links: { getState(): Pick<ProjectLinkState, 'loadLinks'> };
  selections: { getState(): Pick<ClientSelectionState, 'loadSelections'> };
}

/** The `field` of the record the old store kept under `key` (`{state: {field}}`), or null. */
function oldRecord(storage: LoadPicksDependencies['storage'], key: string, field: string): unknown {
  const text = storage.getItem(key);
  if (text === null) return null;
  try {
    const state = (JSON.parse(text) as { state?: Record<string, unknown> } | null)?.state;
    return state?.[field] ?? null;
  } catch {
    return null;
  }
}

/**
 * Imports the old records when there are any and then removes them (kept
 * when the import fails, to be tried at the next start), then loads the
 * catalogue's records into the stores. Rejects when the catalogue cannot be read.
 */
export async function loadPicks(deps: LoadPicksDependencies): Promise<void> {
  const present = [PROJECT_LINKS_KEY, CLIENT_SELECTION_KEY].filter((key) => deps.storage.getItem(key) !== null);
  if (present.length > 0) {
    const links = oldRecord(deps.storage, PROJECT_LINKS_KEY, 'linkedByFolderId');
    const selections = oldRecord(deps.storage, CLIENT_SELECTION_KEY, 'byFolderId');
    await deps.run('proofing_import_picks', { links, selections });
    present.forEach((key) => deps.storage.removeItem(key));
  }
  const picks = await deps.run('proofing_picks');
  deps.links.getState().loadLinks(picks.links);
  deps.selections.getState().loadSelections(picks.selections);
}
