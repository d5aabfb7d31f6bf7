// One folder of the dock's list: spinner while scanning (a folder icon
// otherwise), name with the folder's path below it, count text and how many
// photos are left unrated, and the mark of a new client selection.
import { Folder, Loader2 } from 'lucide-react';
import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { LibraryFolder } from '../../records/library';
import { NewSelectionMark } from '../proofing/NewSelectionMark';

export interface FolderRowProps {
  folder: LibraryFolder;
  active: boolean;
  countText: string;
  /** Photos left unrated; nothing is shown at 0. */
  unrated: number;
  /** Photos and RAW+JPEG pairs among them, shown under the path when known. */
  photos?: { count: number; pairs: number } | null;
  onSelect(): void;
  onMenu(event: MouseEvent): void;
}

export function FolderRow({ folder, active, countText, unrated, photos = null, onSelect, onMenu }: FolderRowProps) {
  const { t } = useTranslation();
  return (
    <li>
      <button
        type="button"
        data-folder-id={folder.id}
        title={folder.rootPath}
        aria-current={active || undefined}
        onClick={onSelect}
        onContextMenu={(event) => {
          event.preventDefault();
          onMenu(event);
        }}
        className={`flex w-full items-center gap-2 rounded-md border px-2 py-1.5 text-left text-sm ${
          active ? 'border-line-hover bg-brand-muted font-semibold text-ink' : 'border-transparent text-ink-secondary hover:bg-brand-muted'
        }`}
      >
        {folder.scanStatus === 'scanning' ? (
          <Loader2 className="h-3.5 w-3.5 shrink-0 animate-spin" aria-hidden />
        ) : (
          <Folder className="h-3.5 w-3.5 shrink-0" aria-hidden />
        )}
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate">{folder.displayName}</span>
          <NewSelectionMark folderId={folder.id} />
          {/* The path's end matters most: it is cut at the start. */}
          <span data-testid="folder-path" className="truncate text-[10px] font-normal text-ink-muted [direction:rtl] [text-align:left]">
            <bdi>{folder.rootPath}</bdi>
          </span>
          {photos && (
            <span data-testid="folder-photo-count" className="truncate text-[10px] font-normal text-ink-muted">
              {photos.pairs > 0
                ? t('folder.photoCount', { count: photos.count, pairs: photos.pairs })
                : t('count.photos', { count: photos.count })}
            </span>
          )}
        </span>
        <span className="flex shrink-0 flex-col items-end">
          <span className="font-mono text-xs text-ink-muted">{countText}</span>
          {unrated > 0 && (
            <span data-testid="folder-unrated" className="text-[10px] font-normal text-maybe">
              {t('folder.unratedLeft', { count: unrated })}
            </span>
          )}
        </span>
      </button>
    </li>
  );
}
