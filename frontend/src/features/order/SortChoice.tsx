// The workspace bar's choice of the open folder's photo order.
import { ArrowDownUp } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { ORDER_ACTION } from '../../actions/ids';
import { runAction } from '../../actions/registry';
import type { FolderSortOrder } from '../../records/library';
import { useCullingStore } from '../../stores/culling';
import { folderSortOrder } from './folderOrder';

/** The action that sets each order. */
export const SORT_ACTIONS: Record<FolderSortOrder, string> = {
  file_name: ORDER_ACTION.sortByFileName,
  capture_time: ORDER_ACTION.sortByCaptureTime,
  sharpness: ORDER_ACTION.sortBySharpness,
};

export function SortChoice() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const order = useCullingStore((state) => folderSortOrder(state.folders, state.activeFolderId));
  if (folderId === null) return null;
  return (
    <label className="flex shrink-0 items-center gap-1 text-ink-secondary" title={t('sort.label')}>
      <ArrowDownUp size={14} aria-hidden />
      <span className="sr-only">{t('sort.label')}</span>
      <select
        data-testid="sort-order"
        value={order}
        onChange={(event) => void runAction(SORT_ACTIONS[event.target.value as FolderSortOrder])}
        className="rounded border border-line bg-surface px-1 py-0.5 text-xs text-ink"
      >
        <option value="file_name">{t('sort.fileName')}</option>
        <option value="capture_time">{t('sort.captureTime')}</option>
        <option value="sharpness">{t('sort.sharpness')}</option>
      </select>
    </label>
  );
}
