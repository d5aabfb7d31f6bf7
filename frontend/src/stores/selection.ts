// The selection ("selection-store"): a set of photo ids with an anchor, the
// photo a Shift range starts from. The photo on screen (the culling store's
// current photo) is always one of them; the transitions below take it as an
// argument and say which photo becomes current. Not persisted.
import { create } from 'zustand';

export interface Selection {
  /** The selected photos; holds the current photo whenever there is one. */
  ids: ReadonlySet<string>;
  /** Where a Shift range starts; null without a photo. */
  anchor: string | null;
}

/** A selection and the photo that is current after a gesture. */
export interface Selected extends Selection {
  current: string | null;
}

export const NO_SELECTION: Selection = { ids: new Set(), anchor: null };

/** Only `id` (a plain click, a step without Shift, Esc); nothing for null. */
export function only(id: string | null): Selected {
  return id === null ? { ...NO_SELECTION, current: null } : { ids: new Set([id]), anchor: id, current: id };
}

/**
 * Ctrl+click on `id`: adds it and makes it current, or takes it out. Taking
 * out the current photo makes the nearest selected photo in `order` current;
 * the last selected photo stays.
 */
export function toggled(selection: Selection, order: readonly string[], current: string | null, id: string): Selected {
  if (!selection.ids.has(id)) return { ids: new Set([...selection.ids, id]), anchor: id, current: id };
  if (selection.ids.size <= 1) return { ...selection, current };
  const ids = new Set(selection.ids);
  ids.delete(id);
  if (current !== id) return { ids, anchor: ids.has(selection.anchor ?? '') ? selection.anchor : current, current };
  const nearest = nearestIn(order, order.indexOf(id), ids);
  return { ids, anchor: nearest, current: nearest };
}

/**
 * Shift+click or Shift+arrow to `id`: the photos of `order` from the anchor
 * to `id`, both included; `id` becomes current, the anchor stays. Without
 * an anchor in `order` the range starts at `id`.
 */
export function rangeTo(selection: Selection, order: readonly string[], id: string): Selected {
  const to = order.indexOf(id);
  if (to < 0) return { ...selection, current: id };
  const from = selection.anchor !== null ? order.indexOf(selection.anchor) : -1;
  if (from < 0) return only(id);
  const [low, high] = from <= to ? [from, to] : [to, from];
  return { ids: new Set(order.slice(low, high + 1)), anchor: selection.anchor, current: id };
}

/** Ctrl+A: every photo of `order`; the current photo and the anchor stay. */
export function all(order: readonly string[], current: string | null): Selected {
  return { ids: new Set(order), anchor: current, current };
}

/**
 * The selection after the list became `order` or the photo on screen became
 * `current` by other means: photos that left the list drop out; a current
 * photo outside the selection replaces it (a plain step).
 */
export function followed(selection: Selection, order: readonly string[], current: string | null): Selection {
  if (current === null) return NO_SELECTION;
  if (!selection.ids.has(current)) return { ids: new Set([current]), anchor: current };
  const listed = new Set(order);
  let dropped = false;
  const ids = new Set<string>();
  for (const id of selection.ids) {
    if (listed.has(id) || id === current) ids.add(id);
    else dropped = true;
  }
  if (!dropped) return selection;
  return { ids, anchor: selection.anchor !== null && ids.has(selection.anchor) ? selection.anchor : current };
}

/** The selected photos in list order, those of the list only. */
export function selectedInOrder(selection: Selection, order: readonly string[]): string[] {
  return order.filter((id) => selection.ids.has(id));
}

function nearestIn(order: readonly string[], at: number, ids: ReadonlySet<string>): string | null {
  for (let step = 1; step < order.length; step += 1) {
    for (const index of [at + step, at - step]) {
      const id = order[index];
      if (id !== undefined && ids.has(id)) return id;
    }
  }
  return ids.values().next().value ?? null;
}

export interface SelectionState extends Selection {
  /** Replaces the selection. */
  setSelection(selection: Selection): void;
}

/** A new selection store; the app uses `useSelectionStore`. */
export function createSelectionStore() {
  return create<SelectionState>()((set) => ({
    ...NO_SELECTION,
    setSelection: ({ ids, anchor }) => set({ ids, anchor }),
  }));
}
export type SelectionStore = ReturnType<typeof createSelectionStore>;

/** The one selection the culling views and rating actions share. */
export const useSelectionStore = createSelectionStore();
