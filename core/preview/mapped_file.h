#pragma once
// A whole file held in memory for reading: a read-only mapping of a regular
// file (pages come from the page cache, nothing is copied), or the bytes read
// from anything else that can be read.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace loupewise::preview {

class MappedFile {
 public:
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps or reads the whole file. The error is the operating system's text
  // for the failed open, map or read (for example "No such file or directory").
  static std::expected<std::shared_ptr<const MappedFile>, std::string> open(const std::filesystem::path& path);

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile() = default;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
  std::vector<std::uint8_t> heap_;
};

}  // namespace loupewise::preview
