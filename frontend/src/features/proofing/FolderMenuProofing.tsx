// The folder menu's proofing items: "Upload to website", "Regenerate access
// code" (only when the lookup made on opening the menu found a project) and
// "Export client picks" (only for submitted client picks).
import { Download, Loader2, RefreshCw, Upload } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { create } from 'zustand';
import { offersClientFilter, useClientSelectionStore } from '../../stores/clientSelection';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { proofingBackend } from './backend';
import { proofingToasts } from './proofingToasts';
import { useExportDialogStore } from './export/exportDialogStore';
import { lookUpLink } from './links/lookUpLink';
import { regenerateAccessCode } from './links/regenerateAccessCode';

/** The folders whose access code is being regenerated; kept beyond the menu, which closes at once. */
const useRegenerating = create<{ folderIds: ReadonlySet<string> }>()(() => ({ folderIds: new Set() }));

function markRegenerating(folderId: string, running: boolean) {
  const next = new Set(useRegenerating.getState().folderIds);
  if (running) next.add(folderId);
  else next.delete(folderId);
  useRegenerating.setState({ folderIds: next });
}

/** Regenerates the folder's access code with its toasts; one run per folder at a time. */
export async function regenerateFolderCode(folderId: string): Promise<void> {
  if (useRegenerating.getState().folderIds.has(folderId)) return;
  markRegenerating(folderId, true);
  try {
    await regenerateAccessCode({ api: proofingBackend, links: useProjectLinkStore, toasts: proofingToasts }, folderId);
  } finally {
    markRegenerating(folderId, false);
  }
}

export interface MenuFolder {
  id: string;
  rootPath: string;
  displayName: string;
}

export interface FolderMenuProofingProps {
  folder: MenuFolder;
  /** The class of a menu item. */
  itemClass: string;
  onClose(): void;
}

export function FolderMenuProofing({ folder, itemClass, onClose }: FolderMenuProofingProps) {
  const { t } = useTranslation();
  const [projectFound, setProjectFound] = useState(false);
  const regenerating = useRegenerating((state) => state.folderIds.has(folder.id));
  const selection = useClientSelectionStore((state) => state.byFolderId[folder.id]);

  useEffect(() => {
    let current = true;
    lookUpLink(folder.id, 'leave').then(
      (project) => current && setProjectFound(project !== null),
      () => current && setProjectFound(false),
    );
    return () => {
      current = false;
    };
  }, [folder.id]);

  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <>
      <button
        type="button"
        role="menuitem"
        className={itemClass}
        onClick={run(() =>
          useProjectLinkStore.getState().openUpload({ id: folder.id, rootPath: folder.rootPath, displayName: folder.displayName }),
        )}
      >
        <Upload className="h-4 w-4" aria-hidden />
        {t('folder.uploadToWebsite')}
      </button>
      {projectFound && (
        <button
          type="button"
          role="menuitem"
          className={itemClass}
          disabled={regenerating}
          onClick={run(() => void regenerateFolderCode(folder.id))}
        >
          {regenerating ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <RefreshCw className="h-4 w-4" aria-hidden />}
          {t('folder.regenerateAccessCode')}
        </button>
      )}
      {offersClientFilter(selection) && (
        <button
          type="button"
          role="menuitem"
          className={`${itemClass} text-brand`}
          onClick={run(() =>
            useExportDialogStore
              .getState()
              .openExport({ folderId: folder.id, folderPath: folder.rootPath, folderName: folder.displayName }),
          )}
        >
          <Download className="h-4 w-4" aria-hidden />
          {t('export.clientSelection')}
        </button>
      )}
    </>
  );
}
