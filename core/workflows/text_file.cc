#include "workflows/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/file_io.h"
#include "app/ids.h"

namespace loupewise {
namespace {

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

std::expected<void, std::string> write_text_file(const std::filesystem::path& path, std::string_view text,
                                                 bool overwrite) {
  if (path.filename().empty()) return std::unexpected(std::string("no file name"));
  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (!overwrite && ::access(path.c_str(), F_OK) == 0) return std::unexpected(std::string(kFileExists));
  const auto temp = folder / ("." + path.filename().string() + "." + random_hex64() + ".tmp");
  auto fail = [&](std::string error) -> std::expected<void, std::string> {
    ::unlink(temp.c_str());
    return std::unexpected(std::move(error));
  };
  if (auto written = write_file_synced(temp, text); !written) return fail(written.error());
  if (overwrite) {
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(system_text(errno));
  } else {
    // link() refuses an existing name, so a file that appeared meanwhile is kept too.
    if (::link(temp.c_str(), path.c_str()) != 0)
      return fail(errno == EEXIST ? std::string(kFileExists) : system_text(errno));
    ::unlink(temp.c_str());
  }
  // The file is in place; a failed flush of the folder only weakens the
  // guarantee for a power cut in the next moments.
  (void)sync_directory(folder);
  return {};
}

}  // namespace loupewise
