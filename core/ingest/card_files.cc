#include "ingest/card_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <system_error>

#include "app/paths.h"
#include "app/file_classify.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxDepth = 8;
constexpr std::array<std::string_view, 10> kVideo{"mp4", "mov", "avi", "mts", "m2ts", "mxf", "crm", "m4v", "3gp", "mkv"};
constexpr std::array<std::string_view, 3> kSidecar{"xmp", "thm", "wav"};
constexpr std::array<std::string_view, 6> kOtherPhoto{"heic", "heif", "hif", "tif", "tiff", "png"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N>& set, std::string_view ext) {
  return std::ranges::find(set, ext) != set.end();
}

int rank(CardFileKind kind) {
  switch (kind) {
    case CardFileKind::Raw: return 0;
    case CardFileKind::Jpeg: return 1;
    case CardFileKind::OtherPhoto: return 2;
    case CardFileKind::Video: return 3;
    case CardFileKind::Sidecar: return 4;
  }
  return 5;
}

// The stem a file belongs to: "IMG_1.CR3.xmp" belongs with "IMG_1" too.
std::string group_stem(std::string_view name, CardFileKind kind) {
  std::string_view stem = split_file_name(name).stem;
  if (kind == CardFileKind::Sidecar) {
    FileNameParts inner = split_file_name(stem);
    if (inner.extension && card_file_kind(stem) && *card_file_kind(stem) != CardFileKind::Sidecar) stem = inner.stem;
  }
  return std::string(stem);
}

}  // namespace

std::uint64_t CardPhoto::bytes() const {
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.size;
  return total;
}

std::optional<CardFileKind> card_file_kind(std::string_view name) {
  FileNameParts parts = split_file_name(name);
  if (!parts.extension || parts.stem.empty()) return std::nullopt;
  switch (file_kind_for_name(name)) {
    case FileKind::Raw: return CardFileKind::Raw;
    case FileKind::Jpeg: return CardFileKind::Jpeg;
    case FileKind::Png:
    case FileKind::Heif: return CardFileKind::OtherPhoto;
    case FileKind::Unsupported: break;
  }
  const std::string ext = lower(*parts.extension);
  if (among(kOtherPhoto, ext)) return CardFileKind::OtherPhoto;
  if (among(kVideo, ext)) return CardFileKind::Video;
  if (among(kSidecar, ext)) return CardFileKind::Sidecar;
  return std::nullopt;
}

std::expected<std::vector<CardPhoto>, std::string> list_card(const fs::path& root) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return std::unexpected("Cannot read " + path_to_text(root) + ": " + ec.message());

  std::map<std::pair<fs::path, std::string>, CardPhoto> groups;
  for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::unexpected("Cannot read " + path_to_text(root) + ": " + ec.message());
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    std::error_code type_ec;
    if (entry.is_symlink(type_ec)) continue;
    if (entry.is_directory(type_ec)) {
      if (name.starts_with('.') || it.depth() >= kMaxDepth) it.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file(type_ec) || name.starts_with('.')) continue;
    auto kind = card_file_kind(name);
    if (!kind) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    CardFile file{entry.path(), name, static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, *kind};
    CardPhoto& photo = groups[{entry.path().parent_path(), group_stem(name, *kind)}];
    photo.folder = entry.path().parent_path();
    photo.stem = group_stem(name, *kind);
    photo.files.push_back(std::move(file));
  }

  std::vector<CardPhoto> out;
  for (auto& [key, photo] : groups) {
    std::ranges::stable_sort(photo.files, {}, [](const CardFile& f) { return std::pair(rank(f.kind), f.name); });
    if (photo.main().kind == CardFileKind::Sidecar) continue;
    photo.video = photo.main().kind == CardFileKind::Video;
    out.push_back(std::move(photo));
  }
  return out;
}

}  // namespace loupewise::ingest
