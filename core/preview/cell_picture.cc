#include "preview/cell_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/fd.h"
#include "app/logging.h"
#include "preview/exif_thumbnail.h"
#include "preview/jpeg_rendition.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::cells";
// Larger files are not previews.
constexpr std::int64_t kLargestPreview = 256ll * 1024 * 1024;

CellFailure failure(CellFailure::Kind kind, std::string message) { return {kind, std::move(message)}; }

// All `size` bytes of the open file `fd`, from its start.
std::expected<std::string, std::string> read_all(int fd, std::int64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (got == 0) break;  // shortened meanwhile: what is there is decoded
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

unsigned cell_worker_count() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u); }

std::optional<int> cell_step_for(int side) {
  if (side < kSmallestCell || side > kLargestCell) return std::nullopt;
  return *std::ranges::find_if(kCellSteps, [side](int step) { return step >= side; });
}

std::string cell_file_name(const FileIdentity& preview, int step) {
  XXH3_state_t* state = XXH3_createState();
  XXH3_128bits_reset(state);
  XXH3_128bits_update(state, preview.path.data(), preview.path.size());
  for (std::uint64_t part : {preview.device, preview.inode, static_cast<std::uint64_t>(preview.size),
                             static_cast<std::uint64_t>(preview.modified_ns)})
    XXH3_128bits_update(state, &part, sizeof part);
  const XXH128_hash_t hash = XXH3_128bits_digest(state);
  XXH3_freeState(state);
  char name[64];
  std::snprintf(name, sizeof name, "%016llx%016llx-%d.jpg", static_cast<unsigned long long>(hash.high64),
                static_cast<unsigned long long>(hash.low64), step);
  return name;
}

std::expected<std::string, std::string> make_cell_picture(std::string_view preview, int step) {
  const Bytes head(reinterpret_cast<const std::uint8_t*>(preview.data()),
                   std::min<std::size_t>(preview.size(), kExifThumbnailHead));
  auto picture = decode_scaled(preview, step, jpeg_orientation(head));
  if (!picture) return std::unexpected(picture.error());
  return encode_jpeg(*picture, kCellQuality);
}

CellResult CellPictures::picture(const std::filesystem::path& preview, int step) {
  const Fd fd(::open(preview.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    const int code = errno;
    return std::unexpected(failure(code == EACCES || code == EPERM ? CellFailure::Kind::denied : CellFailure::Kind::missing,
                                   std::strerror(code)));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::unexpected(failure(CellFailure::Kind::missing, "Not a regular file"));
  if (info.st_size > kLargestPreview)
    return std::unexpected(failure(CellFailure::Kind::unreadable, "Too large to be a preview"));
  const std::string name = cell_file_name(file_identity(preview.string(), info), step);
  // Every request waits for the one already reading or making this picture,
  // or becomes that one.
  return making_.run(
      name, [&] { return read_or_make(fd.get(), name, info.st_size, step); },
      std::unexpected(failure(CellFailure::Kind::unreadable, "The cell picture could not be made")));
}

CellResult CellPictures::read_or_make(int fd, const std::string& name, std::int64_t size, int step) {
  if (auto kept = cache_.read_cell(name)) return std::move(*kept);
  auto bytes = read_all(fd, size);
  if (!bytes) return std::unexpected(failure(CellFailure::Kind::unreadable, bytes.error()));
  auto made = make_cell_picture(*bytes, step);
  if (!made) return std::unexpected(failure(CellFailure::Kind::unreadable, made.error()));
  ++made_;
  const Bytes jpeg(reinterpret_cast<const std::uint8_t*>(made->data()), made->size());
  if (auto kept = cache_.write_cell(name, jpeg); !kept) log::debug(kTarget, "Cell picture not kept: " + kept.error());
  return std::move(*made);
}

}  // namespace loupewise::preview
