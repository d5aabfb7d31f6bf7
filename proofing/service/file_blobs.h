#pragma once
// Photo bytes as files in a folder: <root>/<first two key characters>/<key>.jpg.
// A file is written under a temporary name, flushed and renamed, so a reader
// never sees half of one. Folders are made 0700 and files 0600.
#include <filesystem>

#include "service/blobs.h"

namespace loupewise::proofing {

class FileBlobs final : public BlobStore {
 public:
  // Uses `root` (created when missing) and removes temporary files an
  // interrupted write left behind.
  explicit FileBlobs(std::filesystem::path root);

  std::expected<void, PutFailure> put(const std::string& key, std::string_view bytes) override;
  std::expected<std::string, std::string> get(const std::string& key) override;
  std::expected<void, std::string> remove(const std::string& key) override;
  std::expected<std::vector<std::string>, std::string> keys() override;

  // The file that holds `key`.
  std::filesystem::path path_of(const std::string& key) const;

 private:
  std::filesystem::path root_;
};

}  // namespace loupewise::proofing
