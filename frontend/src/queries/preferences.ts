// The preferences record (AppPreferences) as the read cache holds it.
import { useQuery } from '@tanstack/react-query';
import { invoke } from '../bridge';
import type { AppPreferences } from '../records/settings';

export type { AppPreferences };

/** The cache key of the preferences. */
export const PREFERENCES_KEY = ['preferences'] as const;

/** What the views use when the preferences cannot be loaded. */
export const DEFAULT_PREFERENCES: AppPreferences = {
  theme: 'system',
  language: null,
  auto_advance_after_rating: true,
  restore_workspace_on_startup: true,
};

/** Reads the saved preferences; rejects with the back end's error text. */
export function loadPreferences(): Promise<AppPreferences> {
  return invoke('load_preferences');
}

/** The cached preferences; the defaults when they cannot be loaded. */
export function usePreferences() {
  return useQuery({
    queryKey: PREFERENCES_KEY,
    queryFn: () => loadPreferences().catch(() => DEFAULT_PREFERENCES),
  });
}
