// Saving one binding, applying and undoing the Lightroom-style preset, and
// resetting all of them; the cached list follows
// what the back end confirmed, so the keyboard controller uses it at once.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../../bridge';
import { toast } from '../../../components/toast';
import { errorText } from '../../../lib/errors';
import { SHORTCUTS_KEY, type ShortcutBinding } from './bindings';
import { lightroomPreset } from './preset';

/**
 * `saveBinding(binding)` sends the whole record; `reassign(binding, other)`
 * first unbinds `other` (disables it), then saves `binding`;
 * `applyPreset(list)` saves the Lightroom-style change of `list` and holds
 * its undo until `undoPreset()` saves that, another preset or a reset;
 * `presetUndoable` while one is held; `resetAll()` restores the defaults; `saving` / `resetting` while they run. After a
 * failure the list is read again, so it shows what was stored.
 */
export function useShortcutChanges() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const saving = useMutation({
    mutationFn: async (bindings: ShortcutBinding[]) => {
      for (const binding of bindings) await invoke('set_shortcut_binding', { binding });
    },
    // A saved binding replaces the one with its id; a new one joins the list.
    onSuccess: (_, bindings) =>
      client.setQueryData<ShortcutBinding[]>(SHORTCUTS_KEY, (list) => {
        if (!list) return list;
        const known = new Set(list.map((entry) => entry.id));
        return [
          ...list.map((entry) => bindings.find((binding) => binding.id === entry.id) ?? entry),
          ...bindings.filter((binding) => !known.has(binding.id)),
        ];
      }),
    onError: (error, bindings) => {
      toast.error(t('toast.error.saveShortcut'), { description: errorText(error) });
      if (bindings.length > 1) void client.invalidateQueries({ queryKey: SHORTCUTS_KEY });
    },
  });
  const [presetUndo, setPresetUndo] = useState<ShortcutBinding[] | null>(null);
  const resetting = useMutation({
    mutationFn: () => invoke('reset_shortcut_bindings'),
    onSuccess: (list) => {
      setPresetUndo(null);
      client.setQueryData(SHORTCUTS_KEY, list);
      toast.success(t('toast.success.shortcutsReset'));
    },
    onError: (error) => toast.error(t('toast.error.resetShortcuts'), { description: errorText(error) }),
  });
  return {
    saveBinding: (binding: ShortcutBinding) => saving.mutate([binding]),
    reassign: (binding: ShortcutBinding, other: ShortcutBinding) =>
      saving.mutate([{ ...other, enabled: false }, binding]),
    applyPreset: (list: readonly ShortcutBinding[]) => {
      const { apply, undo } = lightroomPreset(list);
      if (apply.length === 0) return;
      saving.mutate(apply, { onSuccess: () => setPresetUndo(undo) });
    },
    undoPreset: () => {
      if (presetUndo) saving.mutate(presetUndo, { onSuccess: () => setPresetUndo(null) });
    },
    presetUndoable: presetUndo !== null,
    resetAll: () => resetting.mutate(),
    saving: saving.isPending,
    resetting: resetting.isPending,
  };
}
