// The bar above the viewer: folder and position, the rating filter pills
// with their counts under the stars and label filters beside them (and the
// CLIENT pill), the sort order, "Export keeps" (the folder's
// keeps, whatever the filter) and the proofing buttons.
import { Download } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CULLING_ACTION } from '../../actions/ids';
import { runAction } from '../../actions/registry';
import { useRatingCounts } from '../../queries/counts';
import type { RatingCounts } from '../../records/library';
import { useCullingStore, type CullingFilter } from '../../stores/culling';
import { SortChoice } from '../order/SortChoice';
import { ClientPill, ProofingBarButtons } from '../proofing/WorkspaceProofing';
import { RefinementControls } from './RefinementControls';
import { UnsavedRatings } from './UnsavedRatings';

const PILLS: { filter: Exclude<CullingFilter, 'client-selected'>; label: string; count: Exclude<keyof RatingCounts, 'pairs'> }[] = [
  { filter: 'all', label: 'filter.all', count: 'all' },
  { filter: 'keep', label: 'filter.keep', count: 'keep' },
  { filter: 'maybe', label: 'filter.maybe', count: 'maybe' },
  { filter: 'reject', label: 'filter.reject', count: 'reject' },
  { filter: 'unrated', label: 'filter.unrated', count: 'none' },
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
  const filterCount = PILLS.find((pill) => pill.filter === filter)?.count;
  const count = partial && filterCount ? Math.max(listed, counts[filterCount]) : listed;
  const [exporting, setExporting] = useState(false);
  const name = folders.find((folder) => folder.id === folderId)?.displayName ?? '—';

  const startExport = () => {
    setExporting(true);
    void runAction(CULLING_ACTION.exportKeeps).finally(() => setExporting(false));
  };

  return (
    <div data-testid="workspace-bar" className="flex h-10 shrink-0 items-center gap-3 px-4 text-xs">
      <span className="shrink-0 whitespace-nowrap font-semibold tracking-wider text-ink-muted">{`${t('workspace.bar')} →`}</span>
      <span data-testid="workspace-folder" title={name} className="min-w-0 truncate font-medium text-ink">
        {name}
      </span>
      {count > 0 && (
        <span data-testid="workspace-position" className="shrink-0 whitespace-nowrap tabular-nums text-ink-secondary">
          {`${index + 1} / ${count}`}
        </span>
      )}
      <div className="ml-2 flex shrink-0 gap-1">
        {PILLS.map(({ filter: pill, label, count: counted }) => (
          <button
            key={pill}
            type="button"
            data-testid={`filter-${pill}`}
            aria-pressed={filter === pill}
            onClick={() => setActiveFilter(pill)}
            className={`whitespace-nowrap rounded-full px-3 py-1 font-semibold tracking-wide transition-colors duration-standard ${
              filter === pill ? 'bg-brand text-brand-foreground' : 'text-ink-secondary hover:bg-brand-muted'
            }`}
          >
            {`${t(label)}(${counts[counted]})`}
          </button>
        ))}
        <ClientPill />
      </div>
      <RefinementControls />
      <UnsavedRatings />
      <div className="ml-auto flex shrink-0 gap-2 whitespace-nowrap">
        <SortChoice />
        {folderId !== null && (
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
