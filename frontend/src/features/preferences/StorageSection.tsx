// Data directory, cache (with its size) and backup buttons. The clear and
// backup buttons share one busy flag: neither starts while the other runs.
import { Database, FolderOpen, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { formatSize } from '../../lib/formatSize';
import { Block, BUTTON_CLASS, ChoiceField, Field } from './Field';
import { backUpDatabase, clearCache, openDataDirectory, readCacheSize } from './storageActions';
import { usePreferences } from '../../queries/preferences';
import { CACHE_LIMITS, DEFAULT_CACHE_LIMIT } from '../../records/settings';
import { useSavePreferences } from './useSavePreferences';

/** The cache's size in bytes, read when shown and again by `refresh`; null until known or when it cannot be read. */
function useCacheSize() {
  const [bytes, setBytes] = useState<number | null>(null);
  const refresh = useCallback(() => {
    void readCacheSize().then(setBytes);
  }, []);
  useEffect(refresh, [refresh]);
  return { bytes, refresh };
}

/** The cache's size limit: a choice among a few sizes, saved at once. */
function CacheLimitField() {
  const { t } = useTranslation();
  const preferences = usePreferences().data;
  const { save, saving } = useSavePreferences();
  return (
    <ChoiceField
      id="preferences-cache-limit"
      label={t('preferences.cacheLimit')}
      description={t('preferences.cacheLimitDesc')}
      value={preferences?.preview_cache_limit_bytes ?? DEFAULT_CACHE_LIMIT}
      choices={CACHE_LIMITS}
      format={(bytes) => `${bytes / 1e9} GB`}
      disabled={!preferences || saving}
      onChange={(bytes) => save({ preview_cache_limit_bytes: bytes })}
    />
  );
}

export function StorageSection() {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const cache = useCacheSize();
  const whileBusy = (work: () => Promise<void>) => async () => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };
  return (
    <Block title={t('preferences.storage')}>
      <Field label={t('preferences.dbLocation')} description={t('preferences.dbLocationDesc')}>
        <button type="button" className={BUTTON_CLASS} onClick={() => void openDataDirectory(t)}>
          <FolderOpen className="h-4 w-4" aria-hidden />
          {t('preferences.storage.openDataDir')}
        </button>
      </Field>
      <Field label={t('preferences.cacheSize')} description={t('preferences.cacheSizeDesc')}>
        <div className="flex items-center gap-3">
          {cache.bytes !== null && (
            <span data-testid="cache-size" className="text-xs tabular-nums text-ink-secondary">
              {t('preferences.cacheSizeNow', { size: formatSize(cache.bytes) })}
            </span>
          )}
          <button
            type="button"
            className={BUTTON_CLASS}
            disabled={busy}
            onClick={whileBusy(() => clearCache(t).finally(cache.refresh))}
          >
            <Trash2 className="h-4 w-4" aria-hidden />
            {t('preferences.storage.clearCache')}
          </button>
        </div>
      </Field>
      <CacheLimitField />
      <Field label={t('preferences.backup')} description={t('preferences.backupDesc')}>
        <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={whileBusy(() => backUpDatabase(t))}>
          <Database className="h-4 w-4" aria-hidden />
          {t('preferences.storage.backupDatabase')}
        </button>
      </Field>
    </Block>
  );
}
