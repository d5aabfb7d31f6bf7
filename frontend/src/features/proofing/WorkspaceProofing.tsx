// The workspace bar's proofing parts: the CLIENT pill of a folder with
// submitted client picks, "Upload to website" under every rating filter for
// a folder not yet published (it uploads the folder's keeps), and "Export
// client picks" under the CLIENT filter.
import { Download, Upload } from 'lucide-react';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { offersClientFilter, useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { useExportDialogStore } from './export/exportDialogStore';
import { lookUpLink } from './links/lookUpLink';

const ignore = () => {};

/** The CLIENT pill, only while the active folder offers the filter; drawn as an underlined tab when active. */
export function ClientPill() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const active = useCullingStore((state) => state.activeFilter === 'client-selected');
  const setActiveFilter = useCullingStore((state) => state.setActiveFilter);
  const selection = useClientSelectionStore((state) => (folderId === null ? null : state.byFolderId[folderId]));
  if (!offersClientFilter(selection)) return null;
  return (
    <button
      type="button"
      data-testid="filter-client-selected"
      aria-pressed={active}
      onClick={() => setActiveFilter('client-selected')}
      className={`px-3 py-1 font-semibold tracking-wide transition-colors duration-standard ${
        active ? 'border-b-2 border-brand text-brand' : 'rounded-full text-ink-secondary hover:bg-brand-muted'
      }`}
    >
      {`${t('filter.clientSelected')}(${selection!.photos.length})`}
    </button>
  );
}

/** "Upload to website" and "Export client picks" as the filter and the folder call for them. */
export function ProofingBarButtons() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const filter = useCullingStore((state) => state.activeFilter);
  const folder = useCullingStore((state) => state.folders.find((entry) => entry.id === state.activeFolderId));
  const link = useProjectLinkStore((state) => (folderId === null ? undefined : state.linkedByFolderId[folderId]));
  const lookedUp = link !== undefined;
  const photoCount = useClientSelectionStore((state) => (folderId === null ? 0 : (state.byFolderId[folderId]?.photos?.length ?? 0)));

  // A folder never looked up is looked up once; a failure counts as no project.
  const rated = filter !== 'client-selected';
  useEffect(() => {
    if (rated && folderId !== null && !lookedUp) lookUpLink(folderId, 'link-null').catch(ignore);
  }, [rated, folderId, lookedUp]);

  const target = {
    id: folderId ?? '',
    rootPath: folder?.rootPath ?? '',
    displayName: folder?.displayName ?? '',
  };
  return (
    <>
      {rated && folderId !== null && !link && (
        <button
          type="button"
          data-testid="upload-to-website"
          onClick={() => useProjectLinkStore.getState().openUpload(target)}
          className="flex items-center gap-1 rounded-md bg-brand px-3 py-1 text-brand-foreground hover:bg-brand-hover"
        >
          <Upload size={14} aria-hidden />
          {t('folder.uploadToWebsite')}
        </button>
      )}
      {filter === 'client-selected' && folderId !== null && photoCount > 0 && (
        <button
          type="button"
          data-testid="export-client-picks"
          onClick={() =>
            useExportDialogStore.getState().openExport({ folderId, folderPath: target.rootPath, folderName: target.displayName })
          }
          className="flex items-center gap-1 rounded-md border border-line px-3 py-1 text-ink hover:border-line-hover"
        >
          <Download size={14} aria-hidden />
          {t('export.clientSelection')}
        </button>
      )}
    </>
  );
}
