#include "workflows/target_dir.h"

#include <filesystem>
#include <system_error>

namespace loupewise {

std::expected<void, std::string> ensure_target_dir(const std::string& target_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(target_dir, ec)) return {};
  if (target_dir.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  else fs::create_directories(target_dir, ec);
  // create_directories reports no error for a path it cannot make into a
  // directory in some cases ("a/file/"), so the outcome is checked once more.
  if (!ec && !fs::is_directory(target_dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return std::unexpected("Cannot create target dir: " + ec.message());
  return {};
}

}  // namespace loupewise
