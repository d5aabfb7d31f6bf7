// The settings records as the back end serialises them: the preferences, a
// keyboard shortcut binding (both with snake_case keys), and the error value
// of the three emergency-data commands.

export interface AppPreferences {
  theme: string;
  language: string | null;
  auto_advance_after_rating: boolean;
  restore_workspace_on_startup: boolean;
  /** Absent from records saved before sidecars existed: the defaults. */
  xmp_sidecars?: XmpSidecarPrefs;
  /** The bytes the preview cache may take; absent in older records: the default. */
  preview_cache_limit_bytes?: number;
  /** The largest step between two capture times of one burst, 0.1–10 s (default 1). */
  burst_gap_seconds?: number;
  /** Below this sharpness score (1–99, against the folder's sharpest) a photo is "possibly blurry" (default 35). */
  blurry_below?: number;
  /** A RAW and a JPEG of one stem in one folder show as one photo (default true). */
  pairs_as_one?: boolean;
  /** Which files of a kept pair the keep export copies (default "both"). */
  pair_export?: 'both' | 'raw' | 'jpeg';
}

/** The "possibly blurry" thresholds the Culling section offers; 35 is the default. */
export const BLURRY_THRESHOLDS = [15, 25, 35, 50, 65];
export const DEFAULT_BLURRY_BELOW = 35;

/** The cache limits the Storage section offers, in bytes; 10 GB is the default. */
export const CACHE_LIMITS = [1e9, 2e9, 5e9, 10e9, 20e9, 50e9, 100e9];
export const DEFAULT_CACHE_LIMIT = 10e9;

/** How ratings are written to XMP sidecars beside the camera files. */
export interface XmpSidecarPrefs {
  enabled: boolean;
  include_jpeg: boolean;
  /** The xmp:Rating a keep writes, 1 to 5; -1 is always a reject. */
  keep_stars: number;
  /** The xmp:Label a maybe writes; null writes nothing for a maybe. */
  maybe_label: string | null;
}

export const DEFAULT_XMP_SIDECARS: XmpSidecarPrefs = {
  enabled: false,
  include_jpeg: false,
  keep_stars: 1,
  maybe_label: 'Yellow',
};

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
