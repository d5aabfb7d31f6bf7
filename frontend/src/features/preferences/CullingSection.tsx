// The two culling switches, the RAW+JPEG pair settings, the "possibly blurry" threshold and the XMP sidecar settings.
import { useTranslation } from 'react-i18next';
import type { StringKey } from '../../i18n/setup';
import { usePreferences, type AppPreferences } from '../../queries/preferences';
import { BLURRY_THRESHOLDS, DEFAULT_BLURRY_BELOW } from '../../records/settings';
import { Block, ChoiceField, Field } from './Field';
import { PairFields } from './PairFields';
import { Switch } from './Switch';
import { useSavePreferences } from './useSavePreferences';
import { XmpSidecarFields } from './XmpSidecarFields';

type Flag = 'auto_advance_after_rating' | 'restore_workspace_on_startup';

const SWITCHES: { field: Flag; label: StringKey; description: StringKey }[] = [
  { field: 'auto_advance_after_rating', label: 'preferences.autoAdvance', description: 'preferences.autoAdvanceDescription' },
  {
    field: 'restore_workspace_on_startup',
    label: 'preferences.restoreSession',
    description: 'preferences.restoreSessionDescription',
  },
];

export function CullingSection() {
  const { t } = useTranslation();
  const preferences: AppPreferences | undefined = usePreferences().data;
  const { save, saving } = useSavePreferences();
  return (
    <Block title={t('preferences.cullingBehavior')}>
      {SWITCHES.map(({ field, label, description }) => (
        <Field key={field} label={t(label)} description={t(description)} htmlFor={`preferences-${field}`}>
          <Switch
            id={`preferences-${field}`}
            checked={preferences ? preferences[field] : true}
            disabled={!preferences || saving}
            onChange={(checked) => save({ [field]: checked })}
          />
        </Field>
      ))}
      <PairFields preferences={preferences} saving={saving} save={save} />
      <ChoiceField
        id="preferences-blurry-below"
        label={t('preferences.blurryBelow')}
        description={t('preferences.blurryBelowDescription')}
        value={preferences?.blurry_below ?? DEFAULT_BLURRY_BELOW}
        choices={BLURRY_THRESHOLDS}
        disabled={!preferences || saving}
        onChange={(score) => save({ blurry_below: score })}
      />
      <XmpSidecarFields preferences={preferences} saving={saving} save={save} />
    </Block>
  );
}
