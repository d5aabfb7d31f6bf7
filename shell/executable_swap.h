#pragma once
// Puts a new executable in place of the running one so that no reader ever
// sees half of it: the new bytes go into a file beside the target, reach the
// disk, and then a rename swaps it in. The running process keeps its own
// copy open; the next start runs the new one.
#include <QByteArray>

#include <expected>
#include <string>

namespace loupewise::shell {

// Replaces the file at `target` with `bytes`. The new file gets the target's
// permission bits (0755 when there is no target yet). On failure the target
// is as it was and no temporary file is left behind.
std::expected<void, std::string> replace_file_atomically(const std::string& target, const QByteArray& bytes);

}  // namespace loupewise::shell
