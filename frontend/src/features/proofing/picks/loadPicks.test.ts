import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Invoke } from '../../../bridge';
import type { ProofingPicksRecord } from '../../../records/proofing';
import { CLIENT_SELECTION_KEY, createClientSelectionStore } from '../../../stores/clientSelection';
import { sampleSelection } from '../../../stores/clientSelection.testing';
import { createProjectLinkStore, PROJECT_LINKS_KEY } from '../../../stores/projectLinks';
import { loadPicks } from './loadPicks';

const link = { projectId: 'p1', slug: 'wedding', code: 'ABC123' };
const selection = sampleSelection();
const catalogue: ProofingPicksRecord = { links: { f1: link }, selections: { f1: selection } };
const oldEntry = (field: string, record: unknown) => JSON.stringify({ state: { [field]: record }, version: 0 });

// A back end answering the two commands; the import fails when `importFails`.
function backEnd(importFails = false) {
  const calls: { command: string; args: unknown }[] = [];
  const run = vi.fn(async (command: string, args?: unknown) => {
    calls.push({ command, args });
    if (command === 'proofing_import_picks') {
      if (importFails) throw new Error('disk full');
      return 2;
    }
    return catalogue;
  }) as unknown as Invoke;
  return { run, calls };
}

function load(run: Invoke) {
  const links = createProjectLinkStore();
  const selections = createClientSelectionStore();
  return { links, selections, done: loadPicks({ run, storage: localStorage, links, selections }) };
}

describe('loading the proofing records', () => {
  beforeEach(() => localStorage.clear());

  it('imports the old local-storage records once, removes them and loads the catalogue', async () => {
    localStorage.setItem(PROJECT_LINKS_KEY, oldEntry('linkedByFolderId', { f1: link, f2: null }));
    localStorage.setItem(CLIENT_SELECTION_KEY, oldEntry('byFolderId', { f1: selection }));
    localStorage.setItem('ui-theme', 'dark');
    const { run, calls } = backEnd();
    const { links, selections, done } = load(run);
    await done;
    expect(calls).toEqual([
      { command: 'proofing_import_picks', args: { links: { f1: link, f2: null }, selections: { f1: selection } } },
      { command: 'proofing_picks', args: undefined },
    ]);
    expect(localStorage.getItem(PROJECT_LINKS_KEY)).toBeNull();
    expect(localStorage.getItem(CLIENT_SELECTION_KEY)).toBeNull();
    expect(localStorage.getItem('ui-theme')).toBe('dark');
    expect(links.getState().linkedByFolderId).toEqual(catalogue.links);
    expect(selections.getState().byFolderId).toEqual(catalogue.selections);

    const again = backEnd();
    await load(again.run).done;
    expect(again.calls.map((call) => call.command)).toEqual(['proofing_picks']);
  });

  it.each([
    ['not JSON', '{nope', null],
    ['without its record', JSON.stringify({ state: {}, version: 0 }), null],
  ])('hands an old entry that is %s over as null and still removes it', async (_case, text, expected) => {
    localStorage.setItem(PROJECT_LINKS_KEY, text);
    const { run, calls } = backEnd();
    await load(run).done;
    expect(calls[0]).toEqual({ command: 'proofing_import_picks', args: { links: expected, selections: null } });
    expect(localStorage.getItem(PROJECT_LINKS_KEY)).toBeNull();
  });

  it('keeps the old records for the next start when the import fails', async () => {
    localStorage.setItem(CLIENT_SELECTION_KEY, oldEntry('byFolderId', { f1: selection }));
    const { run } = backEnd(true);
    const { selections, done } = load(run);
    await expect(done).rejects.toThrow('disk full');
    expect(localStorage.getItem(CLIENT_SELECTION_KEY)).not.toBeNull();
    expect(selections.getState().byFolderId).toEqual({});
  });
});
