// Plain rules of the pairing view: which rows a filter shows, which files a
// copy takes, the folder checks before a scan and the output folder's name.
import type { PairMatchItem, PairScanResult } from '../../records/workflows';
import type { StatusFilter } from '../../stores/pairing';

/** The items that pass `filter`, in result order. */
export function itemsForFilter(items: readonly PairMatchItem[], filter: StatusFilter): PairMatchItem[] {
  return filter === 'all' ? [...items] : items.filter((item) => item.status === filter);
}

/** The match paths a copy sends: every matched item with a non-empty match path, in result order. */
export function matchedPaths(result: PairScanResult): string[] {
  return result.items.flatMap((item) => (item.status === 'matched' && item.matchPath ? [item.matchPath] : []));
}

/** The string-table key of the reason the two folders cannot be matched, or null when they can. */
export function folderProblem(rawDir: string, jpegDir: string): 'pairing.selectBoth' | 'pairing.dirsMustDiffer' | null {
  if (rawDir === '' || jpegDir === '') return 'pairing.selectBoth';
  if (rawDir === jpegDir) return 'pairing.dirsMustDiffer';
  return null;
}

/** The last component of `path` (split at "/" and "\", empty parts ignored); the whole path when it has none. */
export function lastComponent(path: string): string {
  const parts = path.split(/[/\\]/).filter((part) => part !== '');
  return parts.length > 0 ? parts[parts.length - 1]! : path;
}
