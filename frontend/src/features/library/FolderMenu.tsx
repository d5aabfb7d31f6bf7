// The context menu of a folder row, at the pointer above the dock. A
// transparent layer over the window closes it when pressed; every item
// closes it first.
import { Clock, FileText, FileX, FolderOpen, RefreshCw, Trash2, type LucideIcon } from 'lucide-react';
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
  onRescan(folder: FolderRef): void;
  /** Opens the folder's camera clocks. Absent: no such item. */
  onCameraClocks?(folder: FolderRef): void;
  /** Absent: no sidecar item. */
  onWriteSidecars?(folder: FolderRef): void;
  /** Removes the photos not found on disk, after asking. Absent: no such item. */
  onRemoveMissing?(folder: FolderRef): void;
  onRemove(folder: FolderRef): void;
}

interface MenuItem {
  icon: LucideIcon;
  label: string;
  run(folder: FolderRef): void;
  danger?: boolean;
  disabled?: boolean;
}

const ITEM_CLASS =
  'flex w-full items-center gap-2 rounded px-3 py-1.5 text-left text-sm hover:bg-brand-muted disabled:opacity-50';

export function FolderMenu({
  menu,
  removing,
  onClose,
  onOpenFolder,
  onRescan,
  onCameraClocks,
  onWriteSidecars,
  onRemoveMissing,
  onRemove,
}: FolderMenuProps) {
  const { t } = useTranslation();
  const items: MenuItem[] = [
    { icon: FolderOpen, label: t('folder.openFolder'), run: onOpenFolder },
    { icon: RefreshCw, label: t('folder.rescan'), run: onRescan },
    ...(onCameraClocks ? [{ icon: Clock, label: t('folder.cameraClocks'), run: onCameraClocks }] : []),
    ...(onWriteSidecars ? [{ icon: FileText, label: t('folder.writeSidecars'), run: onWriteSidecars }] : []),
    ...(onRemoveMissing ? [{ icon: FileX, label: t('folder.removeMissing'), run: onRemoveMissing }] : []),
    { icon: Trash2, label: t('folder.removeFromLibrary'), run: onRemove, danger: true, disabled: removing },
  ];
  const renderItem = ({ icon: Icon, label, run, danger, disabled }: MenuItem) => (
    <button
      key={label}
      type="button"
      role="menuitem"
      className={`${ITEM_CLASS} ${danger ? 'text-reject' : ''}`}
      disabled={disabled}
      onClick={() => {
        onClose();
        run(menu);
      }}
    >
      <Icon className="h-4 w-4" aria-hidden />
      {label}
    </button>
  );
  return (
    <>
      <div data-testid="folder-menu-layer" className="fixed inset-0 z-40" onMouseDown={onClose} onContextMenu={(e) => e.preventDefault()} />
      <div
        role="menu"
        className="fixed z-50 min-w-[180px] rounded-md border border-line bg-panel p-1 text-ink shadow-lg"
        style={{ left: menu.x, top: menu.y }}
      >
        {items.slice(0, 2).map(renderItem)}
        <FolderMenuProofing folder={menu} itemClass={ITEM_CLASS} onClose={onClose} />
        {items.slice(2).map(renderItem)}
      </div>
    </>
  );
}
