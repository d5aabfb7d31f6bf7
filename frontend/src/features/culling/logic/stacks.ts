// Bursts and brackets as stacks of a photo list: which photos a list shows
// when its stacks are folded, which frame a folded stack shows, and where
// stepping lands. Pure functions over list positions, linear in the list;
// the filmstrip and the grid both draw from them.
import type { PhotoGroup } from '../../../records/analysis';

/** One burst or bracket as the list holds it. */
export interface Stack {
  /** The group's first file: names the stack while its frames change. */
  key: string;
  kind: PhotoGroup['kind'];
  /** The listed photos of the group, in list order (one id per RAW+JPEG pair). */
  ids: string[];
  /** The listed photo that is the group's sharpest frame; null before the analysis knows. */
  sharpestId: string | null;
  /** 0–100 against the group's sharpest frame, by listed id. */
  scores: Record<string, number>;
}

/**
 * The stacks of `listIds`: one per group with at least two of its photos in
 * the list (a filter may leave fewer). A group names both files of a
 * RAW+JPEG pair and the list one of them: `partnerOf` gives a listed
 * photo's other file, so the sharpest and the scores of either reach the listed one.
 */
export function listStacks(
  listIds: readonly string[],
  groups: readonly PhotoGroup[],
  partnerOf: (id: string) => string | null | undefined = () => null,
): Stack[] {
  const listed = new Set(listIds);
  const stacks: Stack[] = [];
  for (const group of groups) {
    const ids = group.assetIds.filter((id) => listed.has(id));
    if (ids.length < 2 || group.assetIds.length === 0) continue;
    const scores: Record<string, number> = {};
    let sharpestId: string | null = null;
    for (const id of ids) {
      const partner = partnerOf(id) ?? null;
      const score = group.scores[id] ?? (partner !== null ? group.scores[partner] : undefined);
      if (score !== undefined) scores[id] = score;
      if (group.sharpestId !== null && (group.sharpestId === id || group.sharpestId === partner)) sharpestId = id;
    }
    stacks.push({ key: group.assetIds[0]!, kind: group.kind, ids, sharpestId, scores });
  }
  return stacks;
}

/** The frame a folded stack shows: its first frame rated keep, else its sharpest, else its first. */
export function chosenFrame(stack: Stack, isKept: (id: string) => boolean): string {
  return stack.ids.find(isKept) ?? stack.sharpestId ?? stack.ids[0]!;
}

/** A list with its stacks folded or unfolded. */
export interface StackView {
  /** The list positions shown, in order. */
  shown: number[];
  /** The stack of each photo that is in one, by id. */
  stackOf: Map<string, Stack>;
  /** The frame each stack shows while folded, by stack key. */
  chosen: Map<string, string>;
  /** The keys of the unfolded stacks. */
  expanded: ReadonlySet<string>;
}

/**
 * `listIds` with every stack not in `expanded` folded to its chosen frame
 * (see chosenFrame); an unfolded stack shows all its frames.
 */
export function stackView(
  listIds: readonly string[],
  stacks: readonly Stack[],
  expanded: ReadonlySet<string>,
  isKept: (id: string) => boolean,
): StackView {
  const stackOf = new Map<string, Stack>();
  const chosen = new Map<string, string>();
  for (const stack of stacks) {
    chosen.set(stack.key, chosenFrame(stack, isKept));
    for (const id of stack.ids) stackOf.set(id, stack);
  }
  const shown: number[] = [];
  listIds.forEach((id, position) => {
    const stack = stackOf.get(id);
    if (!stack || expanded.has(stack.key) || chosen.get(stack.key) === id) shown.push(position);
  });
  return { shown, stackOf, chosen, expanded };
}

/**
 * The slot that shows `position`: its own, or while its stack is folded the
 * slot of the stack's chosen frame. -1 when nothing is shown.
 */
export function shownSlot(view: StackView, listIds: readonly string[], position: number): number {
  if (view.shown.length === 0) return -1;
  const slot = slotOf(view, position);
  if (view.shown[slot] === position) return slot;
  const stack = view.stackOf.get(listIds[position] ?? '');
  const chosen = stack ? view.chosen.get(stack.key) : undefined;
  const at = chosen !== undefined ? listIds.indexOf(chosen) : -1;
  return at >= 0 ? slotOf(view, at) : Math.min(slot, view.shown.length - 1);
}

/** The ids of the shown photos, in order. */
export function shownIds(view: StackView, listIds: readonly string[]): string[] {
  return view.shown.map((position) => listIds[position]!);
}

/** How a filmstrip or grid cell shows the stack its photo is in; all absent outside every stack. */
export interface StackMarks {
  stackKind?: PhotoGroup['kind'];
  stackFolded?: boolean;
  /** The stack's photos in the list. */
  stackCount?: number;
  /** The cell is the stack's first frame. */
  stackStart?: boolean;
  /** The cell is the sharpest frame of its burst. */
  sharpest?: boolean;
}

/** The stack marks of the cell of `id`. */
export function stackMarks(view: StackView, id: string): StackMarks {
  const stack = view.stackOf.get(id);
  if (!stack) return {};
  return {
    stackKind: stack.kind,
    stackFolded: !view.expanded.has(stack.key),
    stackCount: stack.ids.length,
    stackStart: stack.ids[0] === id,
    sharpest: stack.kind === 'burst' && stack.sharpestId === id,
  };
}

/** The slot of `shown` that holds `position`, or the first slot after it (shown.length past the end). */
export function slotOf(view: StackView, position: number): number {
  let low = 0;
  let high = view.shown.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (view.shown[middle]! < position) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * The shown position `by` photos away from `position` (which may be folded
 * away), held inside the shown list: a folded stack is one step. `position`
 * itself when nothing is shown.
 */
export function steppedPosition(view: StackView, position: number, by: number): number {
  const { shown } = view;
  if (shown.length === 0) return position;
  const slot = slotOf(view, position);
  const here = shown[slot] === position;
  // From a folded-away frame, one step on is the next shown photo.
  const target = by > 0 && !here ? slot + by - 1 : slot + by;
  return shown[Math.min(shown.length - 1, Math.max(0, target))]!;
}

/**
 * Where "next burst" (`by` 1) or "previous burst" (-1) goes from `position`:
 * the shown frame of the nearest burst after (before) the burst holding it,
 * the chosen frame when it is folded and its first otherwise. Brackets are
 * not bursts. `position` when there is none that way.
 */
export function burstPosition(view: StackView, listIds: readonly string[], position: number, by: 1 | -1): number {
  const own = view.stackOf.get(listIds[position] ?? '');
  for (let at = position + by; at >= 0 && at < listIds.length; at += by) {
    const stack = view.stackOf.get(listIds[at]!);
    if (!stack || stack === own || stack.kind !== 'burst') continue;
    const target = view.expanded.has(stack.key) ? stack.ids[0]! : view.chosen.get(stack.key)!;
    return listIds.indexOf(target, by > 0 ? position : 0);
  }
  return position;
}
