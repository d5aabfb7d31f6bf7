// Data directory, cache and backup buttons. The clear and backup buttons
// share one busy flag: neither starts while the other runs.
import { Database, FolderOpen, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Block, BUTTON_CLASS, Field } from './Field';
import { backUpDatabase, clearCache, openDataDirectory } from './storageActions';

export function StorageSection() {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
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
        <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={whileBusy(() => clearCache(t))}>
          <Trash2 className="h-4 w-4" aria-hidden />
          {t('preferences.storage.clearCache')}
        </button>
      </Field>
      <Field label={t('preferences.backup')} description={t('preferences.backupDesc')}>
        <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={whileBusy(() => backUpDatabase(t))}>
          <Database className="h-4 w-4" aria-hidden />
          {t('preferences.storage.backupDatabase')}
        </button>
      </Field>
    </Block>
  );
}
