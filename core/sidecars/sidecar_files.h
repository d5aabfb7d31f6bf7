#pragma once
// Sidecar files beside camera files: which sidecar belongs to which file,
// reading one safely and replacing one without ever losing it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/records.h"

namespace loupewise::sidecars {

// What one listing of a folder tells about its sidecars: the names of its
// entries ending in ".xmp" (any case, whatever their type), by stem how many
// RAW files share that stem, and the temporary sidecars replace_sidecar
// left behind when the app stopped between writing and renaming one.
struct FolderIndex {
  std::set<std::string> xmp_names;
  std::map<std::string, int> raw_stems;
  std::vector<std::string> temp_names;
};

// What the sidecars of one file were when they were last written or read:
// the newest modification time (nanoseconds since 1970) and a hash of their
// names and texts; both empty when the file has no sidecar.
struct SidecarFingerprint {
  std::optional<std::int64_t> modified_ns;
  std::optional<std::string> content_hash;
  bool operator==(const SidecarFingerprint&) const = default;
};

// Lists `folder` (not entered further, links not followed). Fails with the
// system's reason when the folder cannot be listed.
std::expected<FolderIndex, std::string> index_folder(const std::filesystem::path& folder);

// The sidecars that hold the rating of `file` (a RAW or JPEG file of the
// indexed folder), in the order they are read: "<stem>.xmp" (or the
// existing "<stem>.XMP"), and "<file>.<ext>.xmp" when that one exists.
// When the stem's sidecar would be shared — another RAW file of the same
// stem, or, for a JPEG, any RAW file of its stem — only "<file>.<ext>.xmp"
// is named.
std::vector<std::filesystem::path> sidecars_of(const std::filesystem::path& file, MediaType media_type,
                                               const FolderIndex& index);

// True when `file`'s stem sidecar is shared with another file, so that
// sidecars_of names "<file>.<ext>.xmp" alone.
bool stem_is_shared(const std::filesystem::path& file, MediaType media_type, const FolderIndex& index);

// Removes the temporary sidecars listed in `index` (only regular files of
// our own naming, ".<name>.xmp.<16 hex digits>.tmp") and empties the list;
// answers how many went. The caller makes sure no write of its own is under
// way in the folder.
std::int64_t remove_temp_sidecars(const std::filesystem::path& folder, FolderIndex& index);

// The text of the sidecar at `path`: nothing when no file is there; an error
// (and nothing read) when the name is a link, a folder or anything but a
// regular file, when it is larger than kMaxSidecarBytes or cannot be read.
std::expected<std::optional<std::string>, std::string> read_sidecar(const std::filesystem::path& path);

// Replaces (or creates) the sidecar at `path` with `text`: written to a
// temporary file in the same folder, flushed, and renamed over the old one,
// so a reader sees the old text or the new one, never a part. A link, a
// folder or any other non-regular file at `path` is refused and left alone;
// on failure the temporary file is removed.
std::expected<void, std::string> replace_sidecar(const std::filesystem::path& path, std::string_view text);

// Writes `rating` of `file` into each of its sidecars (sidecars_of),
// merging with what each holds (merge_rating), and answers the fingerprint
// of the sidecars as they are afterwards. A sidecar that does not exist is
// created only for a rating that is not empty.
// Stops at the first sidecar that cannot be read or written and answers its
// path and reason.
std::expected<SidecarFingerprint, std::string> write_rating(const std::filesystem::path& file, MediaType media_type,
                                                            const PhotoRating& rating, const XmpSidecarPrefs& prefs,
                                                            const FolderIndex& index);

// The newest modification time of the sidecars of `file` the index lists,
// nothing when it lists none; the reason when one cannot be looked at.
std::expected<std::optional<std::int64_t>, std::string> sidecars_modified_ns(const std::filesystem::path& file,
                                                                              MediaType media_type,
                                                                              const FolderIndex& index);

// The sidecars of `file` as they are now: their fingerprint and the rating
// they give (the first sidecar giving one that is not empty; empty when none
// does). Fails with the path and reason of the first sidecar that cannot be
// read or is not XMP that can be read.
struct SidecarReading {
  SidecarFingerprint fingerprint;
  PhotoRating rating;
};
std::expected<SidecarReading, std::string> read_sidecars(const std::filesystem::path& file, MediaType media_type,
                                                         const XmpSidecarPrefs& prefs, const FolderIndex& index);

// The rating the sidecars of `file` give, as read_sidecars reads it.
std::expected<PhotoRating, std::string> read_rating(const std::filesystem::path& file, MediaType media_type,
                                                  const XmpSidecarPrefs& prefs, const FolderIndex& index);

}  // namespace loupewise::sidecars
