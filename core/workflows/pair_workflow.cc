#include "workflows/pair_workflow.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "app/logging.h"
#include "app/paths.h"
#include "workflows/copy_into.h"
#include "workflows/file_names.h"
#include "workflows/stem_key.h"
#include "workflows/target_dir.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::pair_workflow";

// This workflow's own RAW set; it is narrower than the folder scan's.
constexpr std::array<std::string_view, 27> kRawExtensions{
    "arw", "srf", "sr2", "cr2", "cr3", "crw", "nef", "nrw", "raf", "orf", "ori", "rw2", "raw", "pef",
    "rwl", "srw", "x3f", "3fr", "fff", "iiq", "dcr", "kdc", "erf", "mef", "mos", "mrw", "dng"};
constexpr std::array<std::string_view, 4> kJpegExtensions{"jpg", "jpeg", "jpe", "jfif"};

// One side of the pairing: pair stem key to the file standing for it.
using SideIndex = std::unordered_map<std::string, PairFile>;

// Lists `dir`'s own entries and keeps the regular files whose lowercased
// extension is in `extensions`; a later entry replaces an earlier one with
// the same key. Names that are not valid UTF-8 are logged and left out.
template <std::size_t N>
std::expected<SideIndex, std::string> collect_side(const std::string& dir,
                                                   const std::array<std::string_view, N>& extensions) {
  auto walk_error = [&](const fs::path& at, const std::error_code& ec) {
    return std::unexpected("Walk error: " + path_to_text(at) + ": " + ec.message());
  };
  SideIndex index;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return walk_error(dir, ec);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return walk_error(dir, ec);
    const fs::directory_entry& entry = *it;
    fs::file_status status = entry.symlink_status(ec);
    if (ec) return walk_error(entry.path(), ec);
    if (status.type() != fs::file_type::regular) continue;
    // The answer travels as JSON text and comes back as the paths to copy:
    // a lossy text of a name could name another file, so such names are
    // left out.
    if (!is_valid_utf8(entry.path().filename().native())) {
      log::warn(kTarget, "Skipped a file whose name is not valid UTF-8: " + escaped_utf8(entry.path().native()));
      continue;
    }
    std::string name = entry.path().filename().native();
    auto extension = split_file_name(name).extension;
    if (!extension || std::ranges::find(extensions, unicode_lower(*extension)) == extensions.end()) continue;
    std::string key = pair_stem_key(name);
    index.insert_or_assign(std::move(key), PairFile{entry.path().native(), std::move(name)});
  }
  if (ec) return walk_error(dir, ec);
  return index;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

Json optional_text(const std::optional<PairFile>& file, std::string PairFile::*member) {
  return file ? Json((*file).*member) : Json(nullptr);
}

}  // namespace

Json to_json(const PairMatchItem& item) {
  return Json{{"stem", item.stem},
              {"status", item.match ? "matched" : "missing"},
              {"referencePath", item.reference.path},
              {"referenceName", item.reference.name},
              {"matchPath", optional_text(item.match, &PairFile::path)},
              {"matchName", optional_text(item.match, &PairFile::name)}};
}

Json to_json(const PairScanResult& result) {
  Json items = Json::array();
  for (const auto& item : result.items) items.push_back(to_json(item));
  return Json{{"direction", result.direction},       {"rawDir", result.raw_dir},
              {"jpegDir", result.jpeg_dir},           {"matchedCount", result.matched_count},
              {"missingCount", result.missing_count}, {"totalReference", result.total_reference},
              {"items", std::move(items)}};
}

Json to_json(const CopyMatchedResult& result) {
  return Json{{"copied", result.copied},
              {"skipped", result.skipped},
              {"failed", result.failed},
              {"renamed", result.renamed},
              {"firstError", result.failed > 0 ? Json(result.first_error) : Json(nullptr)},
              {"targetDir", result.target_dir}};
}

std::expected<PairScanResult, std::string> scan_pair_matches(const std::string& raw_dir, const std::string& jpeg_dir,
                                                             const std::string& direction) {
  if (!is_directory(raw_dir)) return std::unexpected("RAW directory not found");
  if (!is_directory(jpeg_dir)) return std::unexpected("JPEG directory not found");
  if (same_path_components(raw_dir, jpeg_dir)) return std::unexpected("Directories must be different");
  if (direction != "jpeg_to_raw" && direction != "raw_to_jpeg") return std::unexpected("Invalid direction");

  auto raw_side = collect_side(raw_dir, kRawExtensions);
  if (!raw_side) return std::unexpected(raw_side.error());
  auto jpeg_side = collect_side(jpeg_dir, kJpegExtensions);
  if (!jpeg_side) return std::unexpected(jpeg_side.error());
  const bool jpeg_reference = direction == "jpeg_to_raw";
  const SideIndex& reference = jpeg_reference ? *jpeg_side : *raw_side;
  const SideIndex& counterpart = jpeg_reference ? *raw_side : *jpeg_side;

  std::vector<const std::string*> keys;
  keys.reserve(reference.size());
  for (const auto& entry : reference) keys.push_back(&entry.first);
  std::ranges::sort(keys, [](const std::string* a, const std::string* b) { return *a < *b; });

  PairScanResult result;
  result.direction = direction;
  result.raw_dir = raw_dir;
  result.jpeg_dir = jpeg_dir;
  result.items.reserve(keys.size());
  for (const std::string* key : keys) {
    PairMatchItem item{*key, reference.at(*key), std::nullopt};
    if (auto found = counterpart.find(*key); found != counterpart.end()) {
      item.match = found->second;
      ++result.matched_count;
    } else {
      ++result.missing_count;
    }
    result.items.push_back(std::move(item));
  }
  result.total_reference = static_cast<std::int32_t>(result.items.size());
  log::info(kTarget, "Pair scan (" + direction + "): " + std::to_string(result.matched_count) + " matched, " +
                         std::to_string(result.missing_count) + " missing of " +
                         std::to_string(result.total_reference));
  return result;
}

std::expected<CopyMatchedResult, std::string> copy_matched_files(const std::vector<std::string>& file_paths,
                                                                 const std::string& target_dir) {
  CopyMatchedResult result{.first_error = {}, .target_dir = target_dir};
  if (auto made = ensure_target_dir(target_dir); !made) return std::unexpected(made.error());
  const fs::path target(target_dir);
  auto fail = [&](const std::string& source, const std::string& why) {
    if (result.failed++ == 0) result.first_error = lossy_utf8(last_component(source).value_or(source)) + ": " + why;
  };
  std::vector<std::optional<CopyRequest>> requests;
  for (const std::string& source : file_paths) {
    std::error_code ec;
    auto name = last_component(source);
    requests.push_back(name && fs::is_regular_file(source, ec) ? std::optional(CopyRequest{source, std::string(*name)})
                                                               : std::nullopt);
  }
  copy_all_with_sidecars(requests, target, [&](std::size_t i, const CopyResult* copy) {
    const std::string& source = file_paths[i];
    std::error_code ec;
    if (!copy) {
      fail(source, fs::exists(source, ec) ? "Not a regular file" : "File not found");
    } else if (!*copy) {
      log::warn(kTarget, "Failed to copy " + source + ": " + copy->error());
      fail(source, copy->error());
    } else if ((*copy)->already_there) {
      ++result.skipped;
    } else {
      ++result.copied;
      if ((*copy)->renamed) ++result.renamed;
    }
  });
  log::info(kTarget, "Copy matched files: " + std::to_string(result.copied) + " copied, " +
                         std::to_string(result.skipped) + " skipped, " + std::to_string(result.failed) +
                         " failed \u2192 " + target_dir);
  return result;
}

}  // namespace loupewise
