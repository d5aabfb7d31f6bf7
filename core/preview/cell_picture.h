#pragma once
// The grid's cell pictures: a preview made small for one grid cell with
// libjpeg-turbo's scaled decoding, turned upright, and kept in the cache's
// "cells" folder, so each is made once per preview and size. The file name
// holds the preview's identity on disk (path, device, inode, size and
// modification time) and the size, so a changed preview gets a new picture.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/one_making.h"
#include "preview/cache.h"
#include "preview/file_identity.h"

namespace loupewise::preview {

// The long sides cell pictures are made at, in device pixels.
inline constexpr std::array<int, 6> kCellSteps{160, 240, 320, 480, 640, 1024};
// The long sides a cell request may ask for.
inline constexpr int kSmallestCell = 32;
inline constexpr int kLargestCell = 1024;
// Good enough for a small picture seen among many; keeps a 240 px cell far
// below 60 KB.
inline constexpr int kCellQuality = 80;

// How many low-priority workers make cell pictures: half the processors,
// 2 to 4.
unsigned cell_worker_count();

// The step a cell of long side `side` is made at: the smallest step not
// below it. Nothing outside kSmallestCell to kLargestCell.
std::optional<int> cell_step_for(int side);

// The cell picture's file name for `preview` at `step`:
// "{32 hex digits of the identity's hash}-{step}.jpg".
std::string cell_file_name(const FileIdentity& preview, int step);

// The JPEG `preview` made into a cell picture: long side at most `step`
// (never enlarged), turned upright by its EXIF orientation, at kCellQuality.
// An error when the bytes are not a JPEG the decoder can read.
std::expected<std::string, std::string> make_cell_picture(std::string_view preview, int step);

// Why no cell picture could be answered.
struct CellFailure {
  enum class Kind { missing, denied, unreadable };
  Kind kind;
  std::string message;
};

using CellResult = std::expected<std::string, CellFailure>;

// Answers cell pictures from `cache`, making the missing ones. Safe to use
// from several threads.
class CellPictures {
 public:
  explicit CellPictures(CacheRoot& cache) : cache_(cache) {}

  // The JPEG bytes of the cell picture of the preview file at `preview` at
  // `step` (one of kCellSteps): read from the cells folder, or made now and
  // kept there. Requests for the same picture while it is being made wait
  // for that one making. A picture that cannot be kept (a full disk, a
  // cache not initialized) is still answered. Failures: missing (no such
  // file, or not a regular file), denied (no permission to read it),
  // unreadable (a read error, or not a decodable JPEG); nothing is kept then.
  CellResult picture(const std::filesystem::path& preview, int step);

  // How many pictures were made rather than read from the folder.
  std::uint64_t made() const { return made_.load(); }

 private:
  CellResult read_or_make(int fd, const std::string& name, std::int64_t size, int step);

  CacheRoot& cache_;
  OneMaking<std::string, CellResult> making_;
  std::atomic<std::uint64_t> made_{0};
};

}  // namespace loupewise::preview
