// The expanded dock: header, "Sync client selections", "Import Folder", the cards, the folder list, the scan
// progress, the files the last scan skipped and the overall progress.
import { useQueryClient } from '@tanstack/react-query';
import { FolderPlus, PanelLeftClose } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';
import { CardEntries } from '../ingest/CardEntries';
import { useCameraClocksStore } from '../order/cameraClocksStore';
import { SyncButton } from '../proofing/SyncButton';
import { FolderMenu, type MenuState } from './FolderMenu';
import { FolderRow } from './FolderRow';
import { ScanProgressBlock } from './ScanProgressBlock';
import { SkippedNamesNotice } from './SkippedNamesNotice';
import type { DockFolder } from './useDockFolders';
import { ImportButton } from './ImportButton';
import { scanFolder } from './useImportFolder';
import { writeFolderSidecars } from './writeFolderSidecars';
import { removeMissingPhotos } from './removeMissingPhotos';
import { revealFolder, useRemoveFolder } from './useRemoveFolder';

export interface ExpandedDockProps {
  rows: DockFolder[];
  progress: { done: number; total: number } | null;
  onCollapse(): void;
}

export function ExpandedDock({ rows, progress, onCollapse }: ExpandedDockProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { removeFolder, removing } = useRemoveFolder();
  const [menu, setMenu] = useState<MenuState | null>(null);
  const setActiveFolderId = useCullingStore((state) => state.setActiveFolderId);
  const scanning = useCullingStore((state) => state.isScanning);
  const scanProgress = useCullingStore((state) => state.scanProgress);

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex items-center justify-between px-3 py-2">
        <h2 className="text-sm font-semibold text-ink">{t('folder.library')}</h2>
        <button
          type="button"
          onClick={onCollapse}
          className="flex items-center gap-1 rounded px-1.5 py-0.5 text-xs text-ink-secondary hover:bg-brand-muted"
        >
          <PanelLeftClose className="h-3.5 w-3.5" aria-hidden />
          {t('layout.collapse')}
        </button>
      </div>
      <div className="px-2 pb-2">
        <SyncButton />
      </div>
      <div className="px-2 pb-2">
        <ImportButton
          icon={FolderPlus}
          className="flex w-full items-center justify-center gap-2 rounded-md bg-brand px-3 py-1.5 text-sm text-brand-foreground hover:bg-brand-hover disabled:opacity-60"
        >
          {t('folder.importFolder')}
        </ImportButton>
      </div>
      <CardEntries />
      <div className="min-h-0 flex-1 overflow-y-auto px-2">
        {rows.length === 0 ? (
          <p className="px-2 py-4 text-center text-xs text-ink-muted">{t('folder.empty')}</p>
        ) : (
          <ul className="space-y-0.5">
            {rows.map(({ folder, active, countText, unrated, photos }) => (
              <FolderRow
                key={folder.id}
                folder={folder}
                active={active}
                countText={countText}
                unrated={unrated}
                photos={photos}
                onSelect={() => {
                  if (!active) setActiveFolderId(folder.id);
                }}
                onMenu={(event) =>
                  setMenu({ id: folder.id, rootPath: folder.rootPath, displayName: folder.displayName, x: event.clientX, y: event.clientY })
                }
              />
            ))}
          </ul>
        )}
      </div>
      {scanning && scanProgress && <ScanProgressBlock progress={scanProgress} />}
      <SkippedNamesNotice />
      <div className="border-t border-line px-3 py-2 text-xs text-ink-secondary">
        {t('folder.globalProgress')}:{' '}
        <span className="font-mono">{progress ? t('folder.globalProgressDone', { done: progress.done, total: progress.total }) : '—'}</span>
      </div>
      {menu && (
        <FolderMenu
          menu={menu}
          removing={removing}
          onClose={() => setMenu(null)}
          onOpenFolder={(folder) => void revealFolder(folder, t)}
          onRescan={(folder) => scanFolder(folder.id, client, t('toast.error.scanFailed'))}
          onCameraClocks={(folder) => useCameraClocksStore.getState().openFor(folder.id)}
          onWriteSidecars={(folder) => void writeFolderSidecars(folder.id, t)}
          onRemoveMissing={(folder) => void removeMissingPhotos(folder, client, t)}
          onRemove={(folder) => void removeFolder(folder)}
        />
      )}
    </div>
  );
}
