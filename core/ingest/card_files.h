#pragma once
// The files of a card (or any folder given as a source), gathered into the
// units an ingest copies: a photo with its RAW and JPEG files and its
// sidecars, or a video with its own.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace loupewise::ingest {

enum class CardFileKind { Raw, Jpeg, OtherPhoto, Video, Sidecar };

struct CardFile {
  std::filesystem::path path;
  std::string name;  // the file name on the card
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  CardFileKind kind = CardFileKind::Sidecar;
};

// Files of one stem in one folder, which travel together under one new
// stem. `files` holds the main files first (RAW, JPEG, other pictures or
// the video) and the sidecars (.xmp, .thm, .wav) after them.
struct CardPhoto {
  std::filesystem::path folder;
  std::string stem;
  bool video = false;
  std::vector<CardFile> files;

  const CardFile& main() const { return files.front(); }
  std::uint64_t bytes() const;
};

// The kind a file name stands for on a card; nothing for other files
// (index files, thumbnails databases, our temporary copies).
std::optional<CardFileKind> card_file_kind(std::string_view name);

// Walks `root` and its folders (DCIM/100CANON, 101CANON, the private RAW
// and video folders of some makers; hidden folders and links are left out,
// at most 8 levels deep) and gathers the files into photos and videos,
// ordered by folder then stem. A sidecar without a main file of its stem is
// left out. Fails only when `root` cannot be listed.
std::expected<std::vector<CardPhoto>, std::string> list_card(const std::filesystem::path& root);

}  // namespace loupewise::ingest
