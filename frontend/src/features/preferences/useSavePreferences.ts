// Saving the preferences: always the whole record, the last loaded one with
// the changed fields.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import { PREFERENCES_KEY, type AppPreferences } from '../../queries/preferences';
import { errorText } from '../../lib/errors';

interface SaveRequest {
  preferences: AppPreferences;
  quiet: boolean;
}

/** Saves `change`; `onSaved` runs once the back end stored it. */
export type SavePreferences = (change: Partial<AppPreferences>, options?: { quiet?: boolean; onSaved?: () => void }) => void;

/**
 * `save(change)` sends the cached record with `change` applied (nothing
 * while no record has loaded). On success the cache holds the record sent
 * and "Preferences saved" shows, unless `quiet` is set (a control outside
 * the dialog); on failure an error toast and the cache keeps what it had.
 * `saving` is true while a save runs.
 */
export function useSavePreferences() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: ({ preferences }: SaveRequest) => invoke('save_preferences', { preferences }),
    onSuccess: (_, { preferences, quiet }) => {
      client.setQueryData(PREFERENCES_KEY, preferences);
      if (!quiet) toast.success(t('toast.success.preferencesSaved'));
    },
    onError: (error) => toast.error(t('toast.error.savePreferences'), { description: errorText(error) }),
  });
  const save: SavePreferences = (change, { quiet = false, onSaved } = {}) => {
    const loaded = client.getQueryData<AppPreferences>(PREFERENCES_KEY);
    if (!loaded) return;
    mutation.mutate({ preferences: { ...loaded, ...change }, quiet }, onSaved ? { onSuccess: onSaved } : undefined);
  };
  return { save, saving: mutation.isPending };
}
