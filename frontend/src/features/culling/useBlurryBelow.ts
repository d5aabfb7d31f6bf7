// The "possibly blurry" threshold in force.
import { usePreferences } from '../../queries/preferences';
import { DEFAULT_BLURRY_BELOW } from '../../records/settings';

/** The preference blurry_below; the default until the preferences are loaded. */
export function useBlurryBelow(): number {
  return usePreferences().data?.blurry_below ?? DEFAULT_BLURRY_BELOW;
}
