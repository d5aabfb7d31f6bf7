// The context menu of a folder row, at the pointer above the dock. A
// transparent layer over the window closes it when pressed; every item
// closes it first.
import { FolderOpen, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { FolderMenuProofing } from '../proofing/FolderMenuProofing';
import type { FolderRef } from './useRemoveFolder';

export interface MenuState extends FolderRef {
  x: number;
  y: number;
}

export interface FolderMenuProps {
  menu: MenuState;
  removing: boolean;
  onClose(): void;
  onOpenFolder(folder: FolderRef): void;
  onRemove(folder: FolderRef): void;
}

export function FolderMenu({ menu, removing, onClose, onOpenFolder, onRemove }: FolderMenuProps) {
  const { t } = useTranslation();
  const item = 'flex w-full items-center gap-2 rounded px-3 py-1.5 text-left text-sm hover:bg-brand-muted disabled:opacity-50';
  return (
    <>
      <div data-testid="folder-menu-layer" className="fixed inset-0 z-40" onMouseDown={onClose} onContextMenu={(e) => e.preventDefault()} />
      <div
        role="menu"
        className="fixed z-50 min-w-[180px] rounded-md border border-line bg-panel p-1 text-ink shadow-lg"
        style={{ left: menu.x, top: menu.y }}
      >
        <button
          type="button"
          role="menuitem"
          className={item}
          onClick={() => {
            onClose();
            onOpenFolder(menu);
          }}
        >
          <FolderOpen className="h-4 w-4" aria-hidden />
          {t('folder.openFolder')}
        </button>
        <FolderMenuProofing folder={menu} itemClass={item} onClose={onClose} />
        <button
          type="button"
          role="menuitem"
          className={`${item} text-reject`}
          disabled={removing}
          onClick={() => {
            onClose();
            onRemove(menu);
          }}
        >
          <Trash2 className="h-4 w-4" aria-hidden />
          {t('folder.removeFromLibrary')}
        </button>
      </div>
    </>
  );
}
