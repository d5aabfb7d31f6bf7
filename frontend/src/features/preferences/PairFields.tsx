// The RAW+JPEG pair settings of the culling section: whether a pair shows as
// one photo, and which of its files the keep export copies. Turning the
// first one reads the folders and photo lists again, which then count and
// list the pairs the new way.
import { useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import type { AppPreferences } from '../../queries/preferences';
import { Field } from './Field';
import { Switch } from './Switch';
import type { SavePreferences } from './useSavePreferences';

type PairExport = NonNullable<AppPreferences['pair_export']>;
const EXPORTS: PairExport[] = ['both', 'raw', 'jpeg'];
const SELECT_CLASS = 'rounded border border-line bg-surface px-2 py-1 text-sm text-ink';

export function PairFields({ preferences, saving, save }: { preferences: AppPreferences | undefined; saving: boolean; save: SavePreferences }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const disabled = !preferences || saving;
  const reloadLists = () => {
    void client.invalidateQueries({ queryKey: ['folders'] });
    void client.invalidateQueries({ queryKey: ['assets'] });
  };
  return (
    <>
      <Field label={t('preferences.pairsAsOne')} description={t('preferences.pairsAsOneDescription')} htmlFor="preferences-pairs-as-one">
        <Switch
          id="preferences-pairs-as-one"
          checked={preferences?.pairs_as_one ?? true}
          disabled={disabled}
          onChange={(checked) => save({ pairs_as_one: checked }, { onSaved: reloadLists })}
        />
      </Field>
      <Field label={t('preferences.pairExport')} description={t('preferences.pairExportDescription')} htmlFor="preferences-pair-export">
        <select
          id="preferences-pair-export"
          className={SELECT_CLASS}
          value={preferences?.pair_export ?? 'both'}
          disabled={disabled}
          onChange={(event) => save({ pair_export: event.target.value as PairExport })}
        >
          {EXPORTS.map((choice) => (
            <option key={choice} value={choice}>
              {t(`preferences.pairExport.${choice}`)}
            </option>
          ))}
        </select>
      </Field>
    </>
  );
}
