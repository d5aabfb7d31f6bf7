#include "sidecars/sidecar_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "app/paths.h"
#include "app/file_classify.h"
#include "sidecars/xmp_packet.h"
#include "app/fd.h"
#include "app/ids.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

bool is_xmp_name(std::string_view name) {
  auto ext = split_file_name(name).extension;
  if (!ext || ext->size() != 3) return false;
  std::string lower(*ext);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "xmp";
}

constexpr std::size_t kTempHexDigits = 16;

// ".<name>.xmp.<16 hex digits>.tmp", as replace_sidecar names its
// temporary files.
bool is_temp_sidecar_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= 1 + 4 + 1 + kTempHexDigits + kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix))
    return false;
  const std::string_view hex = name.substr(name.size() - kSuffix.size() - kTempHexDigits, kTempHexDigits);
  if (!std::ranges::all_of(hex, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) return false;
  const std::string_view sidecar = name.substr(1, name.size() - 1 - 1 - kTempHexDigits - kSuffix.size());
  return name[name.size() - kSuffix.size() - kTempHexDigits - 1] == '.' && is_xmp_name(sidecar);
}

std::int64_t modified_ns_of(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Gathers the fingerprint of a file's sidecars, one sidecar at a time.
class FingerprintBuilder {
 public:
  void add(const fs::path& sidecar, std::string_view text, std::int64_t modified_ns) {
    hashed_ += sidecar.filename().string();
    hashed_ += '\0';
    hashed_ += text;
    newest_ = std::max(newest_.value_or(modified_ns), modified_ns);
  }
  SidecarFingerprint done() const {
    if (!newest_) return {};
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(XXH3_64bits(hashed_.data(), hashed_.size())));
    return {newest_, std::string(hex)};
  }

 private:
  std::string hashed_;  // each sidecar's name, a NUL and its text
  std::optional<std::int64_t> newest_;
};

// A sidecar's text and modification time.
struct SidecarFile {
  std::string text;
  std::int64_t modified_ns = 0;
};

std::string stem_of(const fs::path& file) { return std::string(split_file_name(file.filename().native()).stem); }

}  // namespace

std::expected<FolderIndex, std::string> index_folder(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::unexpected(errno_text(errno));
  FolderIndex index;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // A sidecar name held by a folder or a link is listed too: reading it
    // then fails with its reason instead of passing it by.
    if (is_xmp_name(name)) index.xmp_names.emplace(name);
    else if (is_temp_sidecar_name(name)) index.temp_names.emplace_back(name);
    else if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    else if (file_kind_for_name(name) == FileKind::Raw) ++index.raw_stems[std::string(split_file_name(name).stem)];
  }
  ::closedir(dir);
  return index;
}

bool stem_is_shared(const fs::path& file, MediaType media_type, const FolderIndex& index) {
  auto it = index.raw_stems.find(stem_of(file));
  const int raws = it == index.raw_stems.end() ? 0 : it->second;
  return media_type == MediaType::Raw ? raws >= 2 : raws >= 1;
}

std::vector<fs::path> sidecars_of(const fs::path& file, MediaType media_type, const FolderIndex& index) {
  const fs::path folder = file.parent_path();
  const std::string own = file.filename().string() + ".xmp";
  std::vector<fs::path> out;
  if (stem_is_shared(file, media_type, index)) {
    out.push_back(folder / own);
    return out;
  }
  const std::string stem = stem_of(file);
  const bool upper = !index.xmp_names.contains(stem + ".xmp") && index.xmp_names.contains(stem + ".XMP");
  out.push_back(folder / (stem + (upper ? ".XMP" : ".xmp")));
  if (index.xmp_names.contains(own)) out.push_back(folder / own);
  return out;
}

namespace {

std::expected<std::optional<SidecarFile>, std::string> read_sidecar_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::optional<SidecarFile>();
    if (errno == ELOOP) return std::unexpected("is a link");
    return std::unexpected(errno_text(errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno_text(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected("is a folder");
  if (!S_ISREG(st.st_mode)) return std::unexpected("is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSidecarBytes)
    return std::unexpected("larger than " + std::to_string(kMaxSidecarBytes) + " bytes");
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pread(fd.get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_text(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return std::optional<SidecarFile>(SidecarFile{std::move(text), modified_ns_of(st)});
}

}  // namespace

std::int64_t remove_temp_sidecars(const fs::path& folder, FolderIndex& index) {
  std::int64_t removed = 0;
  for (const std::string& name : index.temp_names) {
    struct stat st {};
    const fs::path path = folder / name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  index.temp_names.clear();
  return removed;
}

std::expected<std::optional<std::string>, std::string> read_sidecar(const fs::path& path) {
  auto file = read_sidecar_file(path);
  if (!file) return std::unexpected(file.error());
  if (!*file) return std::optional<std::string>();
  return std::optional<std::string>(std::move((*file)->text));
}

std::expected<void, std::string> replace_sidecar(const fs::path& path, std::string_view text) {
  struct stat st {};
  mode_t mode = 0644;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return std::unexpected("is a link");
    if (S_ISDIR(st.st_mode)) return std::unexpected("is a folder");
    if (!S_ISREG(st.st_mode)) return std::unexpected("is not a regular file");
    mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    return std::unexpected(errno_text(errno));
  }

  const fs::path temp = path.parent_path() / ("." + path.filename().string() + "." + random_hex64() + ".tmp");
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (out.get() < 0) return std::unexpected(errno_text(errno));
  auto fail = [&](int err) -> std::expected<void, std::string> {
    ::unlink(temp.c_str());
    return std::unexpected(errno_text(err));
  };
  for (std::size_t done = 0; done < text.size();) {
    ssize_t n = ::write(out.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.get()) != 0) return fail(errno);
  if (::close(out.release()) != 0) return fail(errno);
  // rename never follows a link at the destination: it replaces the name.
  // The check above refuses one; one that appeared meanwhile is replaced,
  // never written through.
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  return {};
}

std::expected<SidecarFingerprint, std::string> write_rating(const fs::path& file, MediaType media_type,
                                                            const PhotoRating& rating, const XmpSidecarPrefs& prefs,
                                                            const FolderIndex& index) {
  FingerprintBuilder fingerprint;
  for (const fs::path& sidecar : sidecars_of(file, media_type, index)) {
    auto existing = read_sidecar_file(sidecar);
    if (!existing) return std::unexpected(path_to_text(sidecar) + ": " + existing.error());
    if (!*existing && rating.empty()) continue;
    auto merged = merge_rating(*existing ? (*existing)->text : "", rating, prefs);
    if (!merged) return std::unexpected(path_to_text(sidecar) + ": " + merged.error());
    if (*existing && (*existing)->text == *merged) {
      fingerprint.add(sidecar, *merged, (*existing)->modified_ns);
      continue;
    }
    if (auto ok = replace_sidecar(sidecar, *merged); !ok)
      return std::unexpected(path_to_text(sidecar) + ": " + ok.error());
    struct stat st {};
    if (::lstat(sidecar.c_str(), &st) != 0) return std::unexpected(path_to_text(sidecar) + ": " + errno_text(errno));
    fingerprint.add(sidecar, *merged, modified_ns_of(st));
  }
  return fingerprint.done();
}

namespace {

// The sidecars of `file` that the index lists, in sidecars_of's order.
std::vector<fs::path> listed_sidecars_of(const fs::path& file, MediaType media_type, const FolderIndex& index) {
  std::vector<fs::path> out = sidecars_of(file, media_type, index);
  std::erase_if(out, [&](const fs::path& p) { return !index.xmp_names.contains(p.filename().string()); });
  return out;
}

}  // namespace

std::expected<std::optional<std::int64_t>, std::string> sidecars_modified_ns(const fs::path& file,
                                                                              MediaType media_type,
                                                                              const FolderIndex& index) {
  std::optional<std::int64_t> newest;
  for (const fs::path& sidecar : listed_sidecars_of(file, media_type, index)) {
    struct stat st {};
    if (::lstat(sidecar.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return std::unexpected(path_to_text(sidecar) + ": " + errno_text(errno));
    }
    newest = std::max(newest.value_or(modified_ns_of(st)), modified_ns_of(st));
  }
  return newest;
}

std::expected<SidecarReading, std::string> read_sidecars(const fs::path& file, MediaType media_type,
                                                         const XmpSidecarPrefs& prefs, const FolderIndex& index) {
  FingerprintBuilder fingerprint;
  SidecarReading reading;
  for (const fs::path& sidecar : listed_sidecars_of(file, media_type, index)) {
    auto read = read_sidecar_file(sidecar);
    if (!read) return std::unexpected(path_to_text(sidecar) + ": " + read.error());
    if (!*read) continue;
    auto rating = rating_in_sidecar((*read)->text, prefs);
    if (!rating) return std::unexpected(path_to_text(sidecar) + ": " + rating.error());
    if (reading.rating.empty()) reading.rating = *rating;
    fingerprint.add(sidecar, (*read)->text, (*read)->modified_ns);
  }
  reading.fingerprint = fingerprint.done();
  return reading;
}

std::expected<PhotoRating, std::string> read_rating(const fs::path& file, MediaType media_type,
                                                  const XmpSidecarPrefs& prefs, const FolderIndex& index) {
  auto reading = read_sidecars(file, media_type, prefs, index);
  if (!reading) return std::unexpected(reading.error());
  return reading->rating;
}

}  // namespace loupewise::sidecars
