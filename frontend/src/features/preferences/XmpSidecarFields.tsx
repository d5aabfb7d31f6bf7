// The XMP sidecar switch of the culling section, the offer to write the
// open folder's ratings once it is switched on, and, while it is on, the
// mapping of ratings to XMP properties.
import { useTranslation } from 'react-i18next';
import { DEFAULT_XMP_SIDECARS, type XmpSidecarPrefs } from '../../records/settings';
import type { AppPreferences } from '../../queries/preferences';
import { BUTTON_CLASS, Field } from './Field';
import { Switch } from './Switch';
import { useSidecarOffer } from './useSidecarOffer';

/** The label names RAW editors share; "" stands for no label. */
const LABELS = ['Red', 'Yellow', 'Green', 'Blue', 'Purple'];
const SELECT_CLASS = 'rounded border border-line bg-surface px-2 py-1 text-sm text-ink';

export function XmpSidecarFields({
  preferences,
  saving,
  save,
}: {
  preferences: AppPreferences | undefined;
  saving: boolean;
  save: (change: Partial<AppPreferences>) => void;
}) {
  const { t } = useTranslation();
  const sidecars: XmpSidecarPrefs = preferences?.xmp_sidecars ?? DEFAULT_XMP_SIDECARS;
  const disabled = !preferences || saving;
  const change = (part: Partial<XmpSidecarPrefs>) => save({ xmp_sidecars: { ...sidecars, ...part } });
  const { offer, switched, accept, dismiss } = useSidecarOffer();
  return (
    <>
      <Field label={t('preferences.xmpSidecars')} description={t('preferences.xmpSidecarsDescription')} htmlFor="preferences-xmp-sidecars">
        <Switch
          id="preferences-xmp-sidecars"
          checked={sidecars.enabled}
          disabled={disabled}
          onChange={(enabled) => {
            change({ enabled });
            switched(enabled);
          }}
        />
      </Field>
      {offer && (
        <div data-testid="sidecar-offer" className="mb-2 flex items-center justify-between gap-4 rounded-md bg-panel px-3 py-2">
          <p className="text-xs text-ink-secondary">
            {t('preferences.xmpOffer', { count: offer.processedCount, folder: offer.displayName })}
          </p>
          <div className="flex shrink-0 gap-2">
            <button type="button" className={BUTTON_CLASS} onClick={dismiss}>
              {t('preferences.xmpOfferLater')}
            </button>
            <button type="button" className={BUTTON_CLASS} onClick={accept}>
              {t('preferences.xmpOfferWrite')}
            </button>
          </div>
        </div>
      )}
      {sidecars.enabled && (
        <>
          <Field label={t('preferences.xmpKeepStars')} description={t('preferences.xmpKeepStarsDescription')} htmlFor="preferences-xmp-keep-stars">
            <select
              id="preferences-xmp-keep-stars"
              className={SELECT_CLASS}
              value={sidecars.keep_stars}
              disabled={disabled}
              onChange={(e) => change({ keep_stars: Number(e.target.value) })}
            >
              {[1, 2, 3, 4, 5].map((stars) => (
                <option key={stars} value={stars}>
                  {t('preferences.xmpStars', { count: stars })}
                </option>
              ))}
            </select>
          </Field>
          <Field label={t('preferences.xmpMaybeLabel')} description={t('preferences.xmpMaybeLabelDescription')} htmlFor="preferences-xmp-maybe-label">
            <select
              id="preferences-xmp-maybe-label"
              className={SELECT_CLASS}
              value={sidecars.maybe_label ?? ''}
              disabled={disabled}
              onChange={(e) => change({ maybe_label: e.target.value === '' ? null : e.target.value })}
            >
              {LABELS.map((label) => (
                <option key={label} value={label}>
                  {label}
                </option>
              ))}
              <option value="">{t('preferences.xmpNoLabel')}</option>
            </select>
          </Field>
          <Field label={t('preferences.xmpJpeg')} description={t('preferences.xmpJpegDescription')} htmlFor="preferences-xmp-jpeg">
            <Switch
              id="preferences-xmp-jpeg"
              checked={sidecars.include_jpeg}
              disabled={disabled}
              onChange={(include_jpeg) => {
                change({ include_jpeg });
                // JPEG photos rated before get no sidecar until written.
                switched(include_jpeg);
              }}
            />
          </Field>
        </>
      )}
    </>
  );
}
