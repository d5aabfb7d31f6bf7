// The preferences dialog, shown while the UI store's `preferencesOpen` is
// true. Empty until the preferences views provide it.
export function PreferencesDialog() {
  return null;
}
