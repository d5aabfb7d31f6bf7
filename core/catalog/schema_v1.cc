#include "catalog/schema_v1.h"

namespace loupewise {

const std::string_view kSchemaV1 = R"sql(-- v001: Initial Loupewise schema

-- Imported directories being managed
CREATE TABLE IF NOT EXISTS library_folders (
    id TEXT PRIMARY KEY,
    root_path TEXT NOT NULL,
    display_name TEXT NOT NULL,
    scan_status TEXT NOT NULL DEFAULT 'idle' CHECK (scan_status IN ('idle', 'scanning', 'ready', 'partial', 'error')),
    total_count INTEGER NOT NULL DEFAULT 0,
    processed_count INTEGER NOT NULL DEFAULT 0,
    raw_count INTEGER NOT NULL DEFAULT 0,
    jpeg_count INTEGER NOT NULL DEFAULT 0,
    last_opened_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Individual photo files indexed from library folders
CREATE TABLE IF NOT EXISTS photo_assets (
    id TEXT PRIMARY KEY,
    folder_id TEXT NOT NULL REFERENCES library_folders(id) ON DELETE CASCADE,
    absolute_path TEXT NOT NULL,
    normalized_path TEXT NOT NULL,
    file_name TEXT NOT NULL,
    extension TEXT NOT NULL,
    media_type TEXT NOT NULL CHECK (media_type IN ('jpeg', 'raw', 'other')),
    file_size INTEGER NOT NULL,
    modified_at TEXT NOT NULL,
    capture_time TEXT,
    width INTEGER,
    height INTEGER,
    orientation INTEGER DEFAULT 1,
    rating_tag TEXT NOT NULL DEFAULT 'none' CHECK (rating_tag IN ('none', 'keep', 'maybe', 'reject')),
    preview_status TEXT NOT NULL DEFAULT 'pending' CHECK (preview_status IN ('pending', 'extracting', 'ready', 'fallback_decoding', 'error')),
    thumbnail_cache_path TEXT,
    preview_cache_path TEXT,
    detail_cache_path TEXT,
    error_code TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_photo_assets_folder_id ON photo_assets(folder_id);
CREATE INDEX IF NOT EXISTS idx_photo_assets_rating_tag ON photo_assets(rating_tag);
CREATE INDEX IF NOT EXISTS idx_photo_assets_media_type ON photo_assets(media_type);
CREATE INDEX IF NOT EXISTS idx_photo_assets_normalized_path ON photo_assets(normalized_path);

-- Extracted camera and exposure information
CREATE TABLE IF NOT EXISTS exif_metadata (
    asset_id TEXT PRIMARY KEY REFERENCES photo_assets(id) ON DELETE CASCADE,
    camera_make TEXT,
    camera_model TEXT,
    lens_model TEXT,
    shutter_speed TEXT,
    aperture TEXT,
    iso INTEGER,
    focal_length TEXT,
    exposure_compensation TEXT,
    capture_time TEXT,
    original_file_name TEXT
);

-- Folder scanning progress
CREATE TABLE IF NOT EXISTS scan_jobs (
    id TEXT PRIMARY KEY,
    folder_id TEXT NOT NULL REFERENCES library_folders(id) ON DELETE CASCADE,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'cancelled', 'failed')),
    total_files INTEGER NOT NULL DEFAULT 0,
    processed_files INTEGER NOT NULL DEFAULT 0,
    errors_count INTEGER NOT NULL DEFAULT 0,
    started_at TEXT,
    completed_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Thumbnail and preview generation per asset
CREATE TABLE IF NOT EXISTS preview_jobs (
    id TEXT PRIMARY KEY,
    asset_id TEXT NOT NULL REFERENCES photo_assets(id) ON DELETE CASCADE,
    priority INTEGER NOT NULL DEFAULT 100,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'failed')),
    started_at TEXT,
    completed_at TEXT,
    error_message TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_preview_jobs_asset_id ON preview_jobs(asset_id);
CREATE INDEX IF NOT EXISTS idx_preview_jobs_status ON preview_jobs(status, priority);

-- Dual-pairing workflow sessions (JPEG and RAW)
CREATE TABLE IF NOT EXISTS pair_sessions (
    id TEXT PRIMARY KEY,
    name TEXT,
    direction TEXT NOT NULL CHECK (direction IN ('jpeg_to_raw', 'raw_to_jpeg')),
    raw_folder_path TEXT NOT NULL,
    jpeg_folder_path TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'scanning' CHECK (status IN ('scanning', 'analyzing', 'ready', 'executing', 'completed', 'failed')),
    total_raw INTEGER NOT NULL DEFAULT 0,
    total_jpeg INTEGER NOT NULL DEFAULT 0,
    matched_count INTEGER NOT NULL DEFAULT 0,
    orphan_raw_count INTEGER NOT NULL DEFAULT 0,
    orphan_jpeg_count INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Individual pairing results within a session
CREATE TABLE IF NOT EXISTS pair_results (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES pair_sessions(id) ON DELETE CASCADE,
    raw_asset_id TEXT REFERENCES photo_assets(id) ON DELETE SET NULL,
    jpeg_asset_id TEXT REFERENCES photo_assets(id) ON DELETE SET NULL,
    status TEXT NOT NULL CHECK (status IN ('matched', 'raw_only', 'jpeg_only', 'conflict', 'low_confidence', 'excluded')),
    strategy TEXT,
    confidence REAL,
    selected_for_action INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_pair_results_session ON pair_results(session_id);
CREATE INDEX IF NOT EXISTS idx_pair_results_status ON pair_results(status);

-- File export operations
CREATE TABLE IF NOT EXISTS export_jobs (
    id TEXT PRIMARY KEY,
    folder_id TEXT REFERENCES library_folders(id) ON DELETE SET NULL,
    target_directory TEXT NOT NULL,
    export_type TEXT NOT NULL CHECK (export_type IN ('keep_only', 'all', 'selection')),
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'cancelled', 'failed')),
    total_items INTEGER NOT NULL DEFAULT 0,
    completed_items INTEGER NOT NULL DEFAULT 0,
    error_items INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    completed_at TEXT
);

-- Audit log for all file-system modifications
CREATE TABLE IF NOT EXISTS file_operations (
    id TEXT PRIMARY KEY,
    operation_type TEXT NOT NULL CHECK (operation_type IN ('copy', 'move', 'isolate', 'restore')),
    source_path TEXT NOT NULL,
    destination_path TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'failed', 'rolled_back')),
    error_message TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    completed_at TEXT
);

-- Rollback of file operations
CREATE TABLE IF NOT EXISTS undo_records (
    id TEXT PRIMARY KEY,
    operation_id TEXT NOT NULL REFERENCES file_operations(id) ON DELETE CASCADE,
    original_path TEXT NOT NULL,
    current_path TEXT NOT NULL,
    can_undo INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

-- Single-row application settings
CREATE TABLE IF NOT EXISTS app_preferences (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    theme TEXT NOT NULL DEFAULT 'system',
    language TEXT,
    auto_advance_after_rating INTEGER NOT NULL DEFAULT 1,
    restore_workspace_on_startup INTEGER NOT NULL DEFAULT 1
);

-- Customisable keyboard shortcuts
CREATE TABLE IF NOT EXISTS shortcut_bindings (
    id TEXT PRIMARY KEY,
    command_id TEXT NOT NULL,
    scope TEXT NOT NULL CHECK (scope IN ('global_app', 'quick_select', 'detail_view', 'pairing', 'dialog')),
    key TEXT NOT NULL,
    code TEXT,
    modifiers_ctrl INTEGER NOT NULL DEFAULT 0,
    modifiers_alt INTEGER NOT NULL DEFAULT 0,
    modifiers_shift INTEGER NOT NULL DEFAULT 0,
    modifiers_meta INTEGER NOT NULL DEFAULT 0,
    platform TEXT DEFAULT 'all',
    enabled INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0
);
)sql";

}  // namespace loupewise
