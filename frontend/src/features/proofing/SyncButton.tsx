// The library dock's "Sync client selections" button: a spinner and
// "Syncing…" while a sync runs, disabled meanwhile.
import { Loader2, RefreshCw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useClientSelectionStore } from '../../stores/clientSelection';
import { runClientSync } from './sync/runSync';

export function SyncButton() {
  const { t } = useTranslation();
  const syncing = useClientSelectionStore((state) => state.syncing);
  return (
    <button
      type="button"
      data-testid="sync-client-selections"
      disabled={syncing}
      onClick={(event) => {
        // The space bar rates photos; it must not press this button again.
        event.currentTarget.blur();
        void runClientSync();
      }}
      className="flex w-full items-center justify-center gap-2 rounded-md border border-line px-3 py-1.5 text-sm text-ink hover:border-line-hover disabled:opacity-60"
    >
      {syncing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <RefreshCw className="h-4 w-4" aria-hidden />}
      {syncing ? t('folder.syncClientSelectionRunning') : t('folder.syncClientSelection')}
    </button>
  );
}
