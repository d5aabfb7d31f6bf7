// The order work the main layout runs while it is shown: the sort and
// camera clock actions, and the sharpness reads kept still while the core
// analyses.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, listen } from '../../bridge';
import { toast } from '../../components/toast';
import { useCullingStore } from '../../stores/culling';
import { registerOrderActions } from './actions';
import { watchSharpnessReads } from './sharpnessReads';

export function useOrderWork(): void {
  const client = useQueryClient();
  const { t } = useTranslation();
  useEffect(
    () =>
      registerOrderActions({
        store: useCullingStore,
        client,
        invoke,
        tellSortFailed: (error) => toast.error(t('sort.failed'), { description: error }),
      }),
    [client, t],
  );
  useEffect(() => watchSharpnessReads(client, listen), [client]);
}
