import { describe, expect, it } from 'vitest';
import { burstActions } from '../features/culling/logic/burstActions';
import { compareActions } from '../features/culling/logic/compare';
import { cullingActions } from '../features/culling/logic/cullingActions';
import { burstDeps, cullingDeps } from '../features/culling/logic/testing';
import { FRAME_ACTIONS } from '../features/frame/actions';
import { INGEST_ACTIONS } from '../features/ingest/actions';
import { orderActions } from '../features/order/actions';
import { orderDeps } from '../features/order/testing';
import { PROOFING_ACTIONS } from '../features/proofing/actions';
import { en } from '../i18n/en';
import { DEFAULT_BINDINGS } from '../queries/shortcuts';
import { ACTIONS, PALETTE_ENTRIES, SHORTCUT_GROUPS } from './catalogue';
import { ACTION } from './ids';

describe('the action catalogue', () => {
  it('describes exactly the actions the app registers, each once', () => {
    const culling = [...cullingActions(cullingDeps()), ...burstActions(burstDeps())];
    const compare = compareActions({ store: cullingDeps().store, tellNothingToCompare: () => {} });
    const registered = [...FRAME_ACTIONS, ...culling, ...compare, ...PROOFING_ACTIONS, ...INGEST_ACTIONS, ...orderActions(orderDeps())]
      .map((action) => action.id)
      .sort();
    expect(ACTIONS.map((action) => action.id).sort()).toEqual(registered);
  });

  it('gives every command of the built-in key table to one action, so the shortcut editor shows it', () => {
    const inEditor = SHORTCUT_GROUPS.flatMap((group) => group.actions);
    expect(new Set(inEditor.flatMap((action) => action.defaultKeys))).toEqual(new Set(DEFAULT_BINDINGS));
  });

  it('has a label in the string table for every action and palette entry', () => {
    const labels = [...ACTIONS.map((action) => action.label), ...PALETTE_ENTRIES.map((entry) => entry.label)];
    expect(labels.filter((key) => !(key in en))).toEqual([]);
  });

  it('lists every action the app registers in the palette, but the palette\'s own key', () => {
    const compare = compareActions({ store: cullingDeps().store, tellNothingToCompare: () => {} });
    const registered = [
      ...FRAME_ACTIONS,
      ...cullingActions(cullingDeps()),
      ...burstActions(burstDeps()),
      ...compare,
      ...PROOFING_ACTIONS,
      ...INGEST_ACTIONS,
      ...orderActions(orderDeps()),
    ].map((action) => action.id);
    const listed = new Set(PALETTE_ENTRIES.map((entry) => entry.action));
    expect(registered.filter((id) => !listed.has(id))).toEqual([ACTION.toggleCommandPalette]);
  });

  it('lists each action at most once in the palette', () => {
    const actions = PALETTE_ENTRIES.map((entry) => entry.action);
    expect(new Set(actions).size).toBe(actions.length);
  });
});
