// The folder list as the dock shows it: each folder with its count text and
// the photos it has left unrated, the active one marked, and the overall
// progress. The active folder's figures follow its live rating counts under
// the stars and label filter in force.
import { useQuery } from '@tanstack/react-query';
import { useActiveCounts } from '../../queries/counts';
import { foldersQuery } from '../../queries/culling';
import type { LibraryFolder } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { folderCountText, globalProgress, photoCount, unratedLeft } from './folderStats';

export interface DockFolder {
  folder: LibraryFolder;
  active: boolean;
  countText: string;
  unrated: number;
  /** The active folder's photos and pairs ("200 photos (70 RAW+JPEG)"); null for the others. */
  photos: { count: number; pairs: number } | null;
}

export function useDockFolders() {
  const folders = useQuery(foldersQuery()).data ?? [];
  const activeId = useCullingStore((state) => state.activeFolderId);
  const counts = useActiveCounts();
  const rows: DockFolder[] = folders.map((folder) => {
    const active = folder.id === activeId;
    const live = active ? counts : null;
    return {
      folder,
      active,
      countText: folderCountText(folder, live),
      unrated: unratedLeft(folder, live),
      photos: photoCount(live),
    };
  });
  return { rows, progress: globalProgress(folders) };
}
