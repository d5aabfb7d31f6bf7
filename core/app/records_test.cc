/*
 * Pins down the JSON forms, key order, defaults and error texts of the shared records. Most
 * expectations compare complete output strings, so a renamed, moved or added field shows up as a
 * failure. The readers are fed small JSON texts that are valid except for one value, which ties a
 * refusal to that value. Each test builds its own records and shares nothing with the others.
 */
#include "app/records.h"

#include <gtest/gtest.h>

namespace loupewise {
namespace {

TEST(RecordsJson, PhotoAssetWritesEveryFieldInOrderWithFractionalSize) {
  PhotoAsset a;
  a.id = "a1";
  a.folder_id = "f1";
  a.file_size = 2048;
  a.media_type = MediaType::Raw;
  Json j = to_json(a);
  // The value must stand at the first place the key occurs. Two failed searches would also compare
  // equal, so the next check is needed to prove that the text is there at all.
  EXPECT_EQ(j.dump().find("\"fileSize\":2048.0"), j.dump().find("\"fileSize\""));
  // The comma fixes the end of the number, so 2048.05 would not pass.
  EXPECT_NE(j.dump().find("\"fileSize\":2048.0,"), std::string::npos);
  EXPECT_TRUE(j["width"].is_null());
  EXPECT_TRUE(j["height"].is_null());
  EXPECT_TRUE(j["orientation"].is_null());
  EXPECT_EQ(j["mediaType"], "raw");
  std::vector<std::string> keys;
  // The keys are collected in iteration order and compared as a list, so a field that moves fails
  // just like one that is lost.
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "folderId", "absolutePath", "normalizedPath", "fileName",
                                            "extension", "mediaType", "fileSize", "modifiedAt", "captureTime",
                                            "captureTimeSource", "cameraBody", "width", "height", "orientation",
                                            "ratingTag", "stars", "colorLabel", "previewStatus",
                                            "thumbnailCachePath", "previewCachePath", "detailCachePath",
                                            "errorCode", "fileState", "fileError", "pairedAssetId",
                                            "pairedExtension"}));
  EXPECT_EQ(j["fileState"], "present");
  EXPECT_TRUE(j["fileError"].is_null());
  // Zero must keep its fraction too, so the page gets the same number form for an empty file.
  a.file_size = 0;
  EXPECT_NE(to_json(a).dump().find("\"fileSize\":0.0"), std::string::npos);
}

// The asset's text form is written without the JSON library's tree, so it is
// checked against a tree built here, field by field, for awkward values.
TEST(RecordsJson, AssetTextHoldsTheSameValuesAsAJsonTree) {
  struct Case {
    std::string name;
    PhotoAsset asset;
  };
  // Some optional fields are filled and others, such as the thumbnail path, stay empty, so one
  // asset covers both values and nulls.
  PhotoAsset plain;
  plain.id = "a1";
  plain.folder_id = "f1";
  plain.absolute_path = "/photos/IMG_0001.CR2";
  plain.file_name = "IMG_0001.CR2";
  plain.file_size = 25165824;
  plain.width = 6000;
  plain.height = 4000;
  plain.orientation = 6;
  plain.capture_time = "2026-01-02T03:04:05Z";
  plain.capture_time_source = "exif";
  plain.camera_body = "Canon EOS R5 #0123";
  plain.rating_tag = RatingTag::Keep;
  plain.stars = 4;
  plain.color_label = ColorLabel::Purple;
  plain.preview_status = PreviewStatus::Ready;
  plain.preview_cache_path = "/cache/a1.jpg";
  PhotoAsset awkward = plain;
  // Holds the characters JSON must escape: quotes, a backslash, a tab, a newline and a control
  // byte. The hex escape ends at the dot, which is not a hex digit.
  awkward.file_name = "say \"cheese\" \\ tab\there\n\x01.jpg";
  // Valid two-byte and three-byte UTF-8 sequences.
  awkward.absolute_path = "/photos/caf\xc3\xa9/\xe5\x86\x99\xe7\x9c\x9f.jpg";
  // Starts its bad input with a stray continuation byte and ends with a three-byte sequence cut
  // after two. The literal is split because the b of "byte" would otherwise be read as another
  // digit of the hex escape.
  awkward.normalized_path = std::string("bad\x80" "byte\xe2\x82");
  awkward.file_size = 1.5;
  awkward.width = -1;
  awkward.error_code = "E";
  awkward.file_state = FileState::Unreadable;
  awkward.file_error = "Cannot open the file: Permission denied";
  PhotoAsset huge = plain;
  // Large enough that the choice between plain digits and an exponent matters; the hand-written
  // text must choose as the library does.
  huge.file_size = 1e18;
  const std::vector<Case> cases = {{"plain", plain}, {"escapes, UTF-8 and bad bytes", awkward}, {"huge size", huge},
                                   {"empty", PhotoAsset{}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhotoAsset& a = c.asset;
    // The helper of the same name in records.cc sits in an unnamed namespace and cannot be reached
    // from here.
    const auto nullable = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    // Built from the members and not with to_json, which parses the output of append_json and
    // would compare that function with itself. A new asset field has to be added here in the same
    // position.
    const Json tree{{"id", a.id},
                    {"folderId", a.folder_id},
                    {"absolutePath", a.absolute_path},
                    {"normalizedPath", a.normalized_path},
                    {"fileName", a.file_name},
                    {"extension", a.extension},
                    {"mediaType", to_text(a.media_type)},
                    {"fileSize", a.file_size},
                    {"modifiedAt", a.modified_at},
                    {"captureTime", nullable(a.capture_time)},
                    {"captureTimeSource", nullable(a.capture_time_source)},
                    {"cameraBody", nullable(a.camera_body)},
                    {"width", nullable(a.width)},
                    {"height", nullable(a.height)},
                    {"orientation", nullable(a.orientation)},
                    {"ratingTag", to_text(a.rating_tag)},
                    {"stars", a.stars},
                    {"colorLabel", to_text(a.color_label)},
                    {"previewStatus", to_text(a.preview_status)},
                    {"thumbnailCachePath", nullable(a.thumbnail_cache_path)},
                    {"previewCachePath", nullable(a.preview_cache_path)},
                    {"detailCachePath", nullable(a.detail_cache_path)},
                    {"errorCode", nullable(a.error_code)},
                    {"fileState", to_text(a.file_state)},
                    {"fileError", nullable(a.file_error)},
                    {"pairedAssetId", nullable(a.paired_asset_id)},
                    {"pairedExtension", nullable(a.paired_extension)}};
    std::string text;
    append_json(text, a);
    // Compares text and not parsed values, so order, escapes and number format must agree byte for
    // byte. A plain dump would throw on the invalid bytes in the awkward case.
    EXPECT_EQ(text, json_text(tree));
  }
}

TEST(RecordsJson, FolderAndExifUseCamelCaseWithNulls) {
  // Members are set by position, so one inserted in the middle of LibraryFolder would shift these
  // values. sort_order is left out and takes its default, which the expected text shows.
  LibraryFolder f{"id", "/p", "p", "idle", 1, 2, 3, 4, std::nullopt, "c", "u"};
  EXPECT_EQ(to_json(f).dump(),
            R"({"id":"id","rootPath":"/p","displayName":"p","scanStatus":"idle","totalCount":1,)"
            R"("processedCount":2,"rawCount":3,"jpegCount":4,"lastOpenedAt":null,"createdAt":"c","updatedAt":"u",)"
            R"("sortOrder":"file_name"})");
  ExifMetadata e;
  e.asset_id = "x";
  e.iso = 200;
  EXPECT_EQ(to_json(e).dump(),
            R"({"assetId":"x","cameraMake":null,"cameraModel":null,"lensModel":null,"shutterSpeed":null,)"
            R"("aperture":null,"iso":200,"focalLength":null,"exposureCompensation":null,"captureTime":null,)"
            R"("originalFileName":null})");
}

TEST(RecordsJson, RecoveryErrorVariants) {
  using K = RecoveryError::Kind;
  // Errors are given as kind, message and byte limit. The expected texts show that members a kind
  // does not use are absent from the output.
  struct Case {
    RecoveryError error;
    std::string json;
  } cases[] = {
      {{K::FileNotFound, "", 0}, R"({"type":"FileNotFound"})"},
      {{K::ValidationError, "bad", 0}, R"({"type":"ValidationError","message":"bad"})"},
      {{K::DataTooLarge, "", 10485760}, R"({"type":"DataTooLarge","max_bytes":10485760})"},
      {{K::IoError, "disk", 0}, R"({"type":"IoError","message":"disk"})"},
      {{K::ParseError, "json", 0}, R"({"type":"ParseError","message":"json"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json(c.error).dump(), c.json);
}

// "Keep" and "Red" differ from known texts only in case. The same input is an error for the parser
// and None for the reader of stored rows, which shows the two policies side by side.
TEST(Enums, ParseIsExactAndReadersFallBack) {
  EXPECT_EQ(parse_rating_tag("keep").value(), RatingTag::Keep);
  EXPECT_EQ(parse_rating_tag("Keep").error(), "Unknown RatingTag: Keep");
  EXPECT_EQ(parse_media_type("tiff").error(), "Unknown MediaType: tiff");
  EXPECT_EQ(parse_preview_status("fallback_decoding").value(), PreviewStatus::FallbackDecoding);
  EXPECT_EQ(parse_preview_status("done").error(), "Unknown PreviewStatus: done");
  EXPECT_EQ(rating_tag_or_default("Keep"), RatingTag::None);
  EXPECT_EQ(media_type_or_default("tiff"), MediaType::Other);
  EXPECT_EQ(preview_status_or_default(""), PreviewStatus::Pending);
  EXPECT_EQ(to_text(PreviewStatus::FallbackDecoding), "fallback_decoding");
  EXPECT_EQ(parse_color_label("purple").value(), ColorLabel::Purple);
  EXPECT_EQ(parse_color_label("Red").error(), "Unknown ColorLabel: Red");
  EXPECT_EQ(color_label_or_default("orange"), ColorLabel::None);
}

// Tries both ends of the range and the first number beyond each end.
TEST(Enums, StarsAreZeroToFive) {
  for (int stars : {0, 5}) EXPECT_EQ(checked_stars(stars).value(), stars);
  EXPECT_EQ(checked_stars(6).error(), "Stars must be 0 to 5: 6");
  EXPECT_EQ(checked_stars(-1).error(), "Stars must be 0 to 5: -1");
}

TEST(Preferences, DefaultsAndRequiredTheme) {
  auto p = preferences_from_json(Json::parse(R"({"theme":"dark","extra":1})"));
  // Stops the test here on failure, because dereferencing an expected that holds an error is
  // undefined behaviour.
  ASSERT_TRUE(p);
  // Only the theme was given, so the rest of this text is the full set of defaults; the unknown
  // key "extra" has left no trace.
  EXPECT_EQ(to_json(*p).dump(),
            R"({"theme":"dark","language":null,"auto_advance_after_rating":true,"restore_workspace_on_startup":true,)"
            R"("xmp_sidecars":{"enabled":false,"include_jpeg":false,"keep_stars":1,"maybe_label":"Yellow"},)"
            R"("preview_cache_limit_bytes":10000000000,"burst_gap_seconds":1.0,"blurry_below":35,"pairs_as_one":true,)"
            R"("pair_export":"both"})");
  EXPECT_FALSE(preferences_from_json(Json::parse(R"({"language":"en"})")));
  EXPECT_FALSE(preferences_from_json(Json::parse(R"({"theme":"dark","auto_advance_after_rating":"yes"})")));
  EXPECT_FALSE(preferences_from_json(Json::parse(R"({"theme":"dark","pair_export":"all"})")));
  // Each text is pasted into the object as raw JSON: the numbers just outside 1 to 99, a fraction,
  // and an acceptable number written as a string.
  for (const char* below : {"0", "100", "3.5", "\"35\""})
    EXPECT_FALSE(preferences_from_json(Json::parse(std::string(R"({"theme":"dark","blurry_below":)") + below + "}"))) << below;
  EXPECT_EQ(preferences_from_json(Json::parse(R"({"theme":"dark","blurry_below":20})"))->blurry_below, 20);
  EXPECT_EQ(debug_text(AppPreferences{}),
            "AppPreferences { theme: \"system\", language: None, auto_advance_after_rating: true, "
            "restore_workspace_on_startup: true }");
}

TEST(Preferences, SidecarSettingsTakeDefaultsAndRefuseValuesOutsideTheMapping) {
  auto partial = preferences_from_json(Json::parse(R"({"theme":"dark","xmp_sidecars":{"enabled":true}})"));
  ASSERT_TRUE(partial);
  // Equality covers all members, so this also proves that a partial object leaves the other
  // settings at their defaults.
  EXPECT_EQ(partial->xmp_sidecars, (XmpSidecarPrefs{.enabled = true}));
  EXPECT_EQ(preferences_from_json(Json::parse(R"({"theme":"dark","xmp_sidecars":null})"))->xmp_sidecars,
            XmpSidecarPrefs{});
  // One rule is broken per entry: a star number below and above the range, one of the wrong type,
  // an empty label, a flag that is not a boolean, and an array in place of the object.
  for (const char* bad : {R"({"keep_stars":0})", R"({"keep_stars":6})", R"({"keep_stars":"1"})",
                          R"({"maybe_label":""})", R"({"enabled":"yes"})", R"([])"}) {
    // The theme is present, so a refusal can come only from the sidecar settings.
    EXPECT_FALSE(preferences_from_json(Json{{"theme", "dark"}, {"xmp_sidecars", Json::parse(bad)}})) << bad;
  }
}

TEST(Binding, ReadsRequiredAndOptionalFields) {
  // Leaves out code and platform, the two fields a binding may lack.
  Json full = Json::parse(R"({"id":"rating.keep.k","command_id":"rating.keep","scope":"quick_select","key":"k",
    "modifiers_ctrl":false,"modifiers_alt":false,"modifiers_shift":true,"modifiers_meta":false,
    "enabled":true,"sort_order":2})");
  auto b = binding_from_json(full);
  ASSERT_TRUE(b) << b.error();
  EXPECT_FALSE(b->code);
  EXPECT_TRUE(b->modifiers_shift);
  // The absent platform comes back as an explicit null.
  EXPECT_EQ(to_json(*b)["platform"], nullptr);
  // Works on a copy, so this case and the next each differ from the good binding in one field
  // only.
  Json missing = full;
  missing.erase("enabled");
  EXPECT_FALSE(binding_from_json(missing));
  Json fraction = full;
  fraction["sort_order"] = 1.5;
  EXPECT_FALSE(binding_from_json(fraction));
}

}  // namespace
}  // namespace loupewise
