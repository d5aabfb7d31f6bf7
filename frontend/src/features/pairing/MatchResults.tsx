// Step 1: the count tiles, the status filter, the table of items and the
// warning when nothing matched.
import { TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { PairScanResult } from '../../records/workflows';
import { usePairingStore, type StatusFilter } from '../../stores/pairing';
import { Pills } from './Pills';
import { itemsForFilter } from './rules';

const FILTERS: { value: StatusFilter; label: string }[] = [
  { value: 'all', label: 'pairing.filter.all' },
  { value: 'matched', label: 'pairing.filter.matched' },
  { value: 'missing', label: 'pairing.filter.missing' },
];

function Tile({ label, value, tone }: { label: string; value: number; tone: string }) {
  return (
    <div className="flex-1 rounded-xl border border-line bg-panel p-4">
      <div className="text-[10px] font-semibold uppercase tracking-wider text-ink-secondary">{label}</div>
      <div className={`mt-1 font-mono text-3xl ${tone}`}>{value}</div>
    </div>
  );
}

export function MatchResults({ result }: { result: PairScanResult }) {
  const { t } = useTranslation();
  const filter = usePairingStore((state) => state.filter);
  const setFilter = usePairingStore((state) => state.setFilter);
  const direction = usePairingStore((state) => state.direction);
  const rows = itemsForFilter(result.items, filter);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <div className="flex gap-4">
        <Tile label={t('pairing.matchedPairs')} value={result.matchedCount} tone="text-brand" />
        <Tile label={t('pairing.missing')} value={result.missingCount} tone="text-reject" />
        <Tile label={t('pairing.totalReference')} value={result.totalReference} tone="text-ink" />
      </div>
      {result.matchedCount === 0 && (
        <div role="alert" className="flex items-center gap-2 rounded-lg border border-maybe bg-maybe-bg px-3 py-2 text-sm text-maybe">
          <TriangleAlert size={16} />
          {t('pairing.noMatches')}
        </div>
      )}
      <Pills
        options={FILTERS}
        value={filter}
        onChange={setFilter}
        className="gap-2"
        pillClassName="border px-3 py-1 text-xs"
        looks={{ chosen: 'border-brand bg-brand-muted text-brand', other: 'border-line text-ink-secondary hover:text-ink' }}
      />
      <div className="min-h-0 flex-1 overflow-auto rounded-xl border border-line">
        <table className="w-full table-fixed text-sm">
          <colgroup>
            <col />
            <col />
            <col style={{ width: 72 }} />
          </colgroup>
          <thead className="sticky top-0 bg-panel text-left text-xs text-ink-secondary">
            <tr>
              <th className="px-3 py-2 font-medium">{t('pairing.col.reference')}</th>
              <th className="px-3 py-2 font-medium">
                {direction === 'jpeg_to_raw' ? t('pairing.matchSide.raw') : t('pairing.matchSide.jpeg')}
              </th>
              <th className="px-3 py-2 font-medium">{t('pairing.col.status')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((item) => (
              <tr key={item.referencePath} className="border-t border-line">
                <td title={item.referencePath} className="truncate px-3 py-1.5 text-ink-secondary">
                  {item.referenceName}
                </td>
                <td title={item.matchPath ?? undefined} className="truncate px-3 py-1.5 text-ink">
                  {item.matchName || '—'}
                </td>
                <td className={`px-3 py-1.5 text-xs ${item.status === 'matched' ? 'text-brand' : 'text-reject'}`}>
                  {item.status === 'matched' ? t('pairing.status.matched') : t('pairing.status.missing')}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {rows.length === 0 && <p className="p-6 text-center text-sm text-ink-muted">{t('pairing.emptyList')}</p>}
      </div>
    </div>
  );
}
