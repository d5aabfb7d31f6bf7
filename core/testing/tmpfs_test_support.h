#pragma once
// A small tmpfs mounted for a test, to make a disk run full for real.
// Mounting needs root: without it the test skips with a message.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace loupewise::testing {

class Tmpfs {
 public:
  // Mounts a tmpfs of `bytes` at `at` (created when missing); null with
  // `why` filled when it cannot be mounted (not root, no mount rights).
  static std::unique_ptr<Tmpfs> mount(const std::filesystem::path& at, std::uint64_t bytes, std::string& why);
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  // Unmounts (lazily, so files a test still holds open do not block it).
  ~Tmpfs();

  const std::filesystem::path& path() const { return path_; }
  // Writes a file of zeros at `name` until the disk is full.
  void fill(const std::string& name = "filler") const;

 private:
  explicit Tmpfs(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace loupewise::testing
