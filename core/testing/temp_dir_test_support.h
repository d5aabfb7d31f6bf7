#pragma once
#include <filesystem>

namespace loupewise::testing {

// A fresh folder under the system temporary directory, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace loupewise::testing
