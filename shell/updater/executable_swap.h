#pragma once
// Puts a new executable in place of the running one so that no reader ever
// sees half of it: the new bytes go into a file beside the target as they
// arrive, reach the disk, and then a rename swaps it in. The running process
// keeps its own copy open; the next start runs the new one.
#include <QByteArrayView>

#include <expected>
#include <string>
#include <sys/types.h>

namespace loupewise::shell {

// A new file being written beside its target. Dropping it before commit()
// removes the file, so a failed or refused download leaves nothing behind.
class FileReplacement {
 public:
  // Creates the temporary file beside `target`; the new file will get the
  // target's permission bits (0755 when there is no target yet).
  static std::expected<FileReplacement, std::string> begin(const std::string& target);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  ~FileReplacement();

  // Appends `bytes` to the new file.
  std::expected<void, std::string> write(QByteArrayView bytes);

  // Flushes the new file to disk and renames it over the target. On failure
  // the target is as it was and the temporary file is gone; either way the
  // replacement is spent.
  std::expected<void, std::string> commit();

  // Removes the new file; the target stays as it is.
  void discard();

 private:
  FileReplacement(std::string target, std::string temporary, int fd, mode_t mode);

  std::string target_, temporary_;
  int fd_ = -1;
  mode_t mode_ = 0755;
};

}  // namespace loupewise::shell
