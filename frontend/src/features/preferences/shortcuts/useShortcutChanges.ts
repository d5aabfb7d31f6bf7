// Saving one binding and resetting all of them; the cached list follows
// what the back end confirmed, so the keyboard controller uses it at once.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../../bridge';
import { toast } from '../../../components/toast';
import { errorText } from '../../shell/updates';
import { SHORTCUTS_KEY, type ShortcutBinding } from './bindings';

/** `saveBinding(binding)` sends the whole record; `resetAll()` restores the defaults; `busy` while either runs. */
export function useShortcutChanges() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const saving = useMutation({
    mutationFn: (binding: ShortcutBinding) => invoke<null>('set_shortcut_binding', { binding }),
    onSuccess: (_, binding) =>
      client.setQueryData<ShortcutBinding[]>(SHORTCUTS_KEY, (list) =>
        list?.map((entry) => (entry.id === binding.id ? binding : entry)),
      ),
    onError: (error) => toast.error(t('toast.error.saveShortcut'), { description: errorText(error) }),
  });
  const resetting = useMutation({
    mutationFn: () => invoke<ShortcutBinding[]>('reset_shortcut_bindings'),
    onSuccess: (list) => {
      client.setQueryData(SHORTCUTS_KEY, list);
      toast.success(t('toast.success.shortcutsReset'));
    },
    onError: (error) => toast.error(t('toast.error.resetShortcuts'), { description: errorText(error) }),
  });
  return {
    saveBinding: (binding: ShortcutBinding) => saving.mutate(binding),
    resetAll: () => resetting.mutate(),
    saving: saving.isPending,
    resetting: resetting.isPending,
  };
}
