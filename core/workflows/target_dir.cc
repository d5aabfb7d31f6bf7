#include "workflows/target_dir.h"

#include "workflows/copy_into.h"

#include <filesystem>
#include <system_error>

namespace loupewise {

std::expected<void, std::string> ensure_target_dir(const std::string& target_dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(target_dir, ec)) {
    remove_unfinished_copies(target_dir);
    return {};
  }
  std::filesystem::create_directories(target_dir, ec);
  if (ec) return std::unexpected("Cannot create target dir: " + ec.message());
  return {};
}

}  // namespace loupewise
