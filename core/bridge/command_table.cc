#include "bridge/command_table.h"

#include <array>

namespace loupewise {
namespace {

using enum ArgType;

constexpr std::array<ArgSpec, 0> kNone{};
constexpr std::array<ArgSpec, 1> kPreferences{{{"preferences", Preferences}}};
constexpr std::array<ArgSpec, 1> kBinding{{{"binding", Binding}}};
constexpr std::array<ArgSpec, 2> kNotification{{{"title", Str}, {"body", OptStr}}};
constexpr std::array<ArgSpec, 2> kSaveEmergency{{{"filename", Str}, {"data", AnyValue}}};
constexpr std::array<ArgSpec, 1> kFilename{{{"filename", Str}}};
constexpr std::array<ArgSpec, 1> kFolderId{{{"folderId", Str}}};
// The stars and colour label refinements of the folder queries: at least or
// exactly so many stars, one label ("none" for none).
constexpr std::array<ArgSpec, 7> kAssetsWindow{{{"folderId", Str},
                                                {"filter", Str},
                                                {"offset", Int},
                                                {"limit", Int},
                                                {"starsAtLeast", OptInt},
                                                {"starsExactly", OptInt},
                                                {"colorLabel", OptStr}}};
constexpr std::array<ArgSpec, 4> kRatingCounts{
    {{"folderId", Str}, {"starsAtLeast", OptInt}, {"starsExactly", OptInt}, {"colorLabel", OptStr}}};
constexpr std::array<ArgSpec, 1> kAssetId{{{"assetId", Str}}};
constexpr std::array<ArgSpec, 2> kRating{{{"assetId", Str}, {"ratingTag", Str}}};
constexpr std::array<ArgSpec, 1> kRatings{{{"ratings", RatingPairs}}};
constexpr std::array<ArgSpec, 1> kStars{{{"stars", StarPairs}}};
constexpr std::array<ArgSpec, 1> kLabels{{{"labels", RatingPairs}}};
constexpr std::array<ArgSpec, 2> kSortOrder{{{"folderId", Str}, {"sortOrder", Str}}};
constexpr std::array<ArgSpec, 3> kClockShift{{{"folderId", Str}, {"cameraBody", Str}, {"shiftSeconds", Int}}};
constexpr std::array<ArgSpec, 2> kPrioritize{{{"assetId", Str}, {"priority", Int}}};
constexpr std::array<ArgSpec, 2> kExportKeeps{{{"folderId", Str}, {"targetDir", Path}}};
constexpr std::array<ArgSpec, 1> kPath{{{"path", Path}}};
constexpr std::array<ArgSpec, 2> kMatchSelection{{{"folderId", OptStr}, {"fileNames", StrList}}};
constexpr std::array<ArgSpec, 2> kExportSelection{{{"sourcePaths", PathList}, {"targetDir", Path}}};
constexpr std::array<ArgSpec, 3> kPairScan{{{"rawDir", Path}, {"jpegDir", Path}, {"direction", Str}}};
constexpr std::array<ArgSpec, 2> kCopyMatched{{{"filePaths", PathList}, {"targetDir", Path}}};
constexpr std::array<ArgSpec, 3> kWriteText{{{"path", Path}, {"text", Str}, {"overwrite", AnyValue}}};
constexpr std::array<ArgSpec, 1> kIngestOptions{{{"options", Object}}};
constexpr std::array<ArgSpec, 1> kIngestId{{{"ingestId", OptStr}}};

constexpr std::array<ArgSpec, 2> kProofingFolder{{{"folderId", Str}, {"language", OptStr}}};
constexpr std::array<ArgSpec, 4> kProofingUpload{
    {{"folderId", Str}, {"projectName", Str}, {"selectionLimit", Int}, {"language", OptStr}}};
constexpr std::array<ArgSpec, 1> kProofingSync{{{"language", OptStr}}};
constexpr std::array<ArgSpec, 2> kProofingWebCopy{{{"url", Str}, {"language", OptStr}}};
constexpr std::array<ArgSpec, 2> kProofingImport{{{"links", AnyValue}, {"selections", AnyValue}}};
constexpr std::array<ArgSpec, 4> kProofingGallery{
    {{"folderId", Str}, {"expiresAt", AnyValue}, {"clientDownload", AnyValue}, {"language", OptStr}}};

constexpr std::array<CommandSpec, 60> kCommands{{
    {"load_preferences", kNone},
    {"save_preferences", kPreferences},
    {"get_shortcut_bindings", kNone},
    {"set_shortcut_binding", kBinding},
    {"reset_shortcut_bindings", kNone},
    {"send_native_notification", kNotification},
    {"save_emergency_data", kSaveEmergency, true},
    {"load_emergency_data", kFilename, true},
    {"cleanup_old_recovery_files", kNone, true},
    {"select_library_folder", kNone},
    {"import_library_folder", kPath},
    {"find_photo_subfolders", kPath},
    {"start_folder_scan", kFolderId},
    {"cancel_folder_scan", kFolderId},
    {"list_folders", kNone},
    {"get_assets_window", kAssetsWindow},
    {"get_rating_counts", kRatingCounts},
    {"remove_folder_from_library", kFolderId},
    {"check_asset_file", kAssetId},
    {"count_missing_assets", kFolderId},
    {"remove_missing_assets", kFolderId},
    {"get_asset_detail", kAssetId},
    {"get_exif_metadata", kAssetId},
    {"open_folder", kFolderId},
    {"set_folder_sort_order", kSortOrder},
    {"list_camera_bodies", kFolderId},
    {"set_camera_clock_shift", kClockShift},
    {"set_asset_rating", kRating},
    {"set_asset_ratings_batch", kRatings},
    {"set_asset_stars_batch", kStars},
    {"set_asset_labels_batch", kLabels},
    {"write_folder_sidecars", kFolderId},
    {"start_preview_processing", kFolderId},
    {"flush_preview_results", kNone},
    {"prioritize_preview", kPrioritize},
    {"clear_preview_cache", kNone},
    {"get_preview_cache_size", kNone},
    {"get_photo_analysis", kAssetId},
    {"get_folder_groups", kFolderId},
    {"get_app_data_path", kNone},
    {"backup_database", kNone},
    {"export_keep_photos", kExportKeeps},
    {"reveal_in_file_manager", kPath},
    {"match_selection_sources", kMatchSelection},
    {"export_selection_sources", kExportSelection},
    {"scan_pair_matches", kPairScan},
    {"copy_matched_files", kCopyMatched},
    {"write_text_file", kWriteText},
    {"plan_ingest", kIngestOptions},
    {"start_ingest", kIngestOptions},
    {"cancel_ingest", kIngestId},
    {"proofing_folder_project", kProofingFolder},
    {"proofing_upload_plan", kProofingFolder},
    {"proofing_upload_folder", kProofingUpload},
    {"proofing_regenerate_code", kProofingFolder},
    {"proofing_sync", kProofingSync},
    {"proofing_web_copy", kProofingWebCopy},
    {"proofing_picks", kNone},
    {"proofing_import_picks", kProofingImport},
    {"proofing_gallery_options", kProofingGallery},
}};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace loupewise
