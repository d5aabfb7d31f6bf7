// The ingest work the main layout runs while it is shown: the action that
// opens the dialog, the coordinator that follows running ingests and the
// watch over the cards.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, listen, services } from '../../bridge';
import type { Translate } from '../../i18n/translate';
import { showImportedFolder } from '../../queries/folders';
import { registerIngestActions } from './actions';
import { ejectCard, startCardWatch } from './cardWatch';
import { startIngestWork } from './runIngest';

export function useIngestWork(): void {
  const client = useQueryClient();
  const { t } = useTranslation();
  useEffect(() => {
    const translate = t as unknown as Translate;
    const stops = [
      registerIngestActions(),
      startIngestWork({
        invoke,
        listen,
        t: translate,
        openFolder: (folder) => showImportedFolder(folder, client),
        ejectCard: (path) => void ejectCard(services(), path, translate),
      }),
      startCardWatch({ services: services(), invoke, t: translate }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [client, t]);
}
