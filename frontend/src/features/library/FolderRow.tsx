// One folder of the dock's list: spinner while scanning, name, count text.
import { Loader2 } from 'lucide-react';
import type { MouseEvent } from 'react';
import type { LibraryFolder } from '../../records/library';

export interface FolderRowProps {
  folder: LibraryFolder;
  active: boolean;
  countText: string;
  onSelect(): void;
  onMenu(event: MouseEvent): void;
}

export function FolderRow({ folder, active, countText, onSelect, onMenu }: FolderRowProps) {
  return (
    <li>
      <button
        type="button"
        data-folder-id={folder.id}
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
        {folder.scanStatus === 'scanning' && <Loader2 className="h-3 w-3 shrink-0 animate-spin" aria-hidden />}
        <span className="min-w-0 flex-1 truncate">📁 {folder.displayName}</span>
        <span className="shrink-0 font-mono text-xs text-ink-muted">{countText}</span>
      </button>
    </li>
  );
}
