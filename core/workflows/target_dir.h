#pragma once
// The output directory of a file workflow.
#include <expected>
#include <string>

namespace loupewise {

// Makes sure `target_dir` is a directory, creating it with all missing
// parents when it is not one yet; an existing one loses the unfinished
// copies an interrupted export left in it (remove_unfinished_copies). Fails with "Cannot create target dir: {e}"
// (for instance when a file stands where a directory should be).
std::expected<void, std::string> ensure_target_dir(const std::string& target_dir);

}  // namespace loupewise
