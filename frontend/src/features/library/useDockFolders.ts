// The folder list as the dock shows it: each folder with its count text,
// the active one marked, and the overall progress.
import { useQuery } from '@tanstack/react-query';
import { foldersQuery } from '../../queries/culling';
import type { LibraryFolder, PhotoAsset } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { folderCountText, globalProgress } from './folderStats';

export interface DockFolder {
  folder: LibraryFolder;
  active: boolean;
  countText: string;
}

export function useDockFolders() {
  const folders = useQuery(foldersQuery()).data ?? [];
  const activeId = useCullingStore((state) => state.activeFolderId);
  const assetIds = useCullingStore((state) => state.assetIds);
  const assetMap = useCullingStore((state) => state.assetMap);
  const filter = useCullingStore((state) => state.activeFilter);
  const loaded =
    assetIds.length > 0
      ? assetIds.map((id) => assetMap.get(id)).filter((asset): asset is PhotoAsset => asset !== undefined)
      : null;
  const rows: DockFolder[] = folders.map((folder) => {
    const active = folder.id === activeId;
    return { folder, active, countText: folderCountText(folder, active ? loaded : null, filter) };
  });
  return { rows, progress: globalProgress(folders) };
}
