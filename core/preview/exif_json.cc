/*
 * Builds the stored JSON text from an EXIF record and its asset id, writing an absent field as
 * null so that the keys are the same for each record. The record's camera rating is not written.
 */
#include "preview/exif_json.h"

#include <nlohmann/json.hpp>

namespace loupewise::preview {

std::string exif_json_text(const std::string& asset_id, const ExtractedExif& record) {
  // nlohmann::json keeps object keys in a std::map, so they come out in
  // byte order.
  nlohmann::json out = nlohmann::json::object();
  auto put = [&](const char* key, const auto& value) {
    if (value) out[key] = *value;
    else out[key] = nullptr;
  };
  put("aperture", record.aperture);
  out["asset_id"] = asset_id;
  put("camera_make", record.camera_make);
  put("camera_model", record.camera_model);
  put("capture_time", record.capture_time);
  put("exposure_compensation", record.exposure_compensation);
  put("focal_length", record.focal_length);
  put("height", record.height);
  put("iso", record.iso);
  put("lens_model", record.lens_model);
  put("original_file_name", record.original_file_name);
  put("shutter_speed", record.shutter_speed);
  put("width", record.width);
  // dump's default error handler throws on a string that is not valid UTF-8, so an exception can
  // leave here.
  return out.dump();
}

}  // namespace loupewise::preview
