import { describe, expect, it } from 'vitest';
import commandTable from '../../../core/bridge/command_table.cc?raw';
import type { CommandName } from './commands';

// Every command of the page's map, checked against the map by the compiler:
// a name missing here or not in the map does not compile.
const MAP_NAMES: Record<CommandName, true> = {
  get_preview_cache_size: true,
  get_photo_analysis: true,
  get_folder_groups: true,
  proofing_folder_project: true,
  proofing_upload_plan: true,
  proofing_upload_folder: true,
  proofing_regenerate_code: true,
  proofing_sync: true,
  proofing_web_copy: true,
  proofing_picks: true,
  proofing_import_picks: true,
  proofing_gallery_options: true,
  load_preferences: true,
  save_preferences: true,
  get_shortcut_bindings: true,
  set_shortcut_binding: true,
  reset_shortcut_bindings: true,
  send_native_notification: true,
  save_emergency_data: true,
  load_emergency_data: true,
  cleanup_old_recovery_files: true,
  select_library_folder: true,
  import_library_folder: true,
  find_photo_subfolders: true,
  start_folder_scan: true,
  write_folder_sidecars: true,
  cancel_folder_scan: true,
  list_folders: true,
  get_assets_window: true,
  get_rating_counts: true,
  remove_folder_from_library: true,
  check_asset_file: true,
  count_missing_assets: true,
  remove_missing_assets: true,
  get_asset_detail: true,
  get_exif_metadata: true,
  open_folder: true,
  set_asset_rating: true,
  set_asset_ratings_batch: true,
  set_asset_stars_batch: true,
  set_folder_sort_order: true,
  list_camera_bodies: true,
  set_camera_clock_shift: true,
  set_asset_labels_batch: true,
  start_preview_processing: true,
  flush_preview_results: true,
  prioritize_preview: true,
  clear_preview_cache: true,
  get_app_data_path: true,
  backup_database: true,
  export_keep_photos: true,
  plan_ingest: true,
  start_ingest: true,
  cancel_ingest: true,
  reveal_in_file_manager: true,
  match_selection_sources: true,
  export_selection_sources: true,
  scan_pair_matches: true,
  copy_matched_files: true,
  write_text_file: true,
};

/** The command names of the core's table, in its order: the rows `{"name", kArgs…}` of kCommands. */
function coreCommandNames(source: string): string[] {
  const start = source.indexOf('kCommands{{');
  const end = source.indexOf('}};', start);
  if (start < 0 || end < 0) throw new Error('No kCommands table in command_table.cc');
  return [...source.slice(start, end).matchAll(/\{"([a-z_]+)",/g)].map((match) => match[1]!);
}

describe('the command map', () => {
  it('names exactly the commands of the core table', () => {
    const core = coreCommandNames(commandTable);
    expect(core.length).toBeGreaterThan(0);
    expect(Object.keys(MAP_NAMES).sort()).toEqual([...core].sort());
  });
});
