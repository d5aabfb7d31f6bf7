// The workspace bar's proofing parts: the CLIENT pill of a folder with
// client picks (marked while the client is still picking) with the choice
// of whose picks it shows when several people picked, "Upload to
// website" under every rating filter for a folder not yet published (it
// uploads the folder's keeps), "Website" for a published one, and "Export
// client picks" under the CLIENT filter.
import { Download, Globe, Upload, type LucideIcon } from 'lucide-react';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { offersClientFilter, useClientSelectionStore } from '../../stores/clientSelection';
import { useCullingStore } from '../../stores/culling';
import { useProjectLinkStore } from '../../stores/projectLinks';
import { useExportDialogStore } from './export/exportDialogStore';
import { lookUpLink } from './links/lookUpLink';

const ignore = () => {};

/** The CLIENT pill, only while the active folder offers the filter; drawn as an underlined tab when active, marked while not submitted; then the choice of person. */
export function ClientPill() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const active = useCullingStore((state) => state.activeFilter === 'client-selected');
  const setActiveFilter = useCullingStore((state) => state.setActiveFilter);
  const selection = useClientSelectionStore((state) => (folderId === null ? null : state.byFolderId[folderId]));
  if (!offersClientFilter(selection)) return null;
  return (
    <>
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
        {!selection!.submitted && (
          <span data-testid="client-in-progress" className="ml-1 text-[10px] font-normal uppercase text-maybe">
            {t('proofing.inProgress')}
          </span>
        )}
      </button>
      <ClientPersonChoice />
    </>
  );
}

const EVERYONE = 'everyone';

/** The choice between everyone's picks and one person's, while the CLIENT filter is active and the selection has people. */
export function ClientPersonChoice() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const active = useCullingStore((state) => state.activeFilter === 'client-selected');
  const people = useClientSelectionStore((state) => (folderId === null ? undefined : state.byFolderId[folderId]?.people));
  const chosen = useClientSelectionStore((state) =>
    folderId !== null && folderId in state.personByFolderId ? state.personByFolderId[folderId] : undefined,
  );
  const choosable = (people ?? []).filter((person) => person.photoIds.length + person.unsureIds.length > 0);
  if (!active || folderId === null || choosable.length === 0) return null;
  const index = choosable.findIndex((person) => person.name === chosen);
  return (
    <select
      data-testid="client-person"
      aria-label={t('proofing.showPicksOf')}
      className="rounded-md border border-line bg-app px-2 py-1 text-ink"
      value={index < 0 ? EVERYONE : String(index)}
      onChange={(event) => {
        const value = event.target.value;
        useClientSelectionStore.getState().choosePerson(folderId, value === EVERYONE ? undefined : choosable[Number(value)]!.name);
      }}
    >
      <option value={EVERYONE}>{t('proofing.everyone')}</option>
      {choosable.map((person, position) => (
        <option key={position} value={String(position)}>
          {person.name ?? t('proofing.unnamedClient')}
        </option>
      ))}
    </select>
  );
}

interface BarButtonProps {
  testId: string;
  icon: LucideIcon;
  label: string;
  onClick(): void;
  /** Drawn in the brand colour (the step to take next) rather than outlined. */
  filled?: boolean;
}

/** One labelled button of the bar with its icon. */
function BarButton({ testId, icon: Icon, label, onClick, filled = false }: BarButtonProps) {
  const look = filled
    ? 'bg-brand text-brand-foreground hover:bg-brand-hover'
    : 'border border-line text-ink hover:border-line-hover';
  return (
    <button type="button" data-testid={testId} onClick={onClick} className={`flex items-center gap-1 rounded-md px-3 py-1 ${look}`}>
      <Icon size={14} aria-hidden />
      {label}
    </button>
  );
}

/** "Upload to website", "Website" and "Export client picks" as the filter and the folder call for them. */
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
  const openUpload = () => useProjectLinkStore.getState().openUpload(target);
  return (
    <>
      {folderId !== null && link && <BarButton testId="website" icon={Globe} label={t('project.website')} onClick={openUpload} />}
      {rated && folderId !== null && !link && (
        <BarButton testId="upload-to-website" icon={Upload} label={t('folder.uploadToWebsite')} onClick={openUpload} filled />
      )}
      {filter === 'client-selected' && folderId !== null && photoCount > 0 && (
        <BarButton
          testId="export-client-picks"
          icon={Download}
          label={t('export.clientSelection')}
          onClick={() => useExportDialogStore.getState().openExport({ folderId, folderPath: target.rootPath, folderName: target.displayName })}
        />
      )}
    </>
  );
}
