// The settings records as the back end serialises them: the preferences, a
// keyboard shortcut binding (both with snake_case keys), and the error value
// of the three emergency-data commands.

export interface AppPreferences {
  theme: string;
  language: string | null;
  auto_advance_after_rating: boolean;
  restore_workspace_on_startup: boolean;
}

export interface ShortcutBinding {
  id: string;
  command_id: string;
  scope: string;
  key: string;
  code: string | null;
  modifiers_ctrl: boolean;
  modifiers_alt: boolean;
  modifiers_shift: boolean;
  modifiers_meta: boolean;
  platform: string | null;
  enabled: boolean;
  sort_order: number;
}

/** An emergency-data error as the back end sends it. */
export interface RecoveryError {
  type: string;
  message?: string;
  max_bytes?: number;
}
