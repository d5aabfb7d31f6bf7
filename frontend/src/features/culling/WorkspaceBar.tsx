// The bar above the viewer: folder and position, the rating filter pills
// with their counts (and the CLIENT pill), "Export keeps" under the KEEP
// filter and the proofing buttons.
import { Download } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, listen, services } from '../../bridge';
import { toast } from '../../components/toast';
import { useCullingStore, type CullingFilter } from '../../stores/culling';
import { useTaskStore } from '../../stores/tasks';
import { ClientPill, ProofingBarButtons } from '../proofing/WorkspaceProofing';
import { exportKeeps } from './logic/exportKeeps';
import { UnsavedRatings } from './UnsavedRatings';
import { useRatingCounts } from './useCounts';

const PILLS: { filter: Exclude<CullingFilter, 'client-selected'>; label: string }[] = [
  { filter: 'all', label: 'filter.all' },
  { filter: 'keep', label: 'filter.keep' },
  { filter: 'maybe', label: 'filter.maybe' },
  { filter: 'reject', label: 'filter.reject' },
];

export function WorkspaceBar() {
  const { t } = useTranslation();
  const folders = useCullingStore((state) => state.folders);
  const folderId = useCullingStore((state) => state.activeFolderId);
  const filter = useCullingStore((state) => state.activeFilter);
  const index = useCullingStore((state) => state.currentAssetIndex);
  const listed = useCullingStore((state) => state.assetIds.length);
  const partial = useCullingStore((state) => state.listPartial);
  const setActiveFilter = useCullingStore((state) => state.setActiveFilter);
  const counts = useRatingCounts();
  // While only the list's first window is in, the filter's count tells how many the whole list holds.
  const count = partial && filter !== 'client-selected' ? Math.max(listed, counts[filter]) : listed;
  const [exporting, setExporting] = useState(false);
  const name = folders.find((folder) => folder.id === folderId)?.displayName ?? '—';

  const startExport = () => {
    if (folderId === null) return;
    setExporting(true);
    void exportKeeps(folderId, {
      invoke,
      listen,
      services: services(),
      tasks: () => useTaskStore.getState(),
      toast: {
        success: (title, options) => toast.success(title, options),
        error: (title, description) => toast.error(title, { description }),
      },
      t,
    }).finally(() => setExporting(false));
  };

  return (
    <div data-testid="workspace-bar" className="flex h-10 shrink-0 items-center gap-3 px-4 text-xs">
      <span className="font-semibold tracking-wider text-ink-muted">{`${t('workspace.bar')} →`}</span>
      <span data-testid="workspace-folder" className="truncate font-medium text-ink">
        {name}
      </span>
      {count > 0 && (
        <span data-testid="workspace-position" className="tabular-nums text-ink-secondary">
          {`${index + 1} / ${count}`}
        </span>
      )}
      <div className="ml-2 flex gap-1">
        {PILLS.map(({ filter: pill, label }) => (
          <button
            key={pill}
            type="button"
            data-testid={`filter-${pill}`}
            aria-pressed={filter === pill}
            onClick={() => setActiveFilter(pill)}
            className={`rounded-full px-3 py-1 font-semibold tracking-wide transition-colors duration-standard ${
              filter === pill ? 'bg-brand text-brand-foreground' : 'text-ink-secondary hover:bg-brand-muted'
            }`}
          >
            {`${t(label)}(${counts[pill]})`}
          </button>
        ))}
        <ClientPill />
      </div>
      <UnsavedRatings />
      <div className="ml-auto flex gap-2">
        {filter === 'keep' && folderId !== null && (
          <button
            type="button"
            data-testid="export-keeps"
            disabled={counts.keep === 0 || exporting}
            onClick={startExport}
            className="flex items-center gap-1 rounded-md border border-line px-3 py-1 text-ink hover:border-line-hover disabled:opacity-40"
          >
            <Download size={14} aria-hidden />
            {t('export.keepPhotos')}
          </button>
        )}
        <ProofingBarButtons />
      </div>
    </div>
  );
}
