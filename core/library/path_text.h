#pragma once
// Paths as the catalogue stores them.
#include <filesystem>
#include <optional>
#include <string>

#include "app/paths.h"

namespace loupewise {

// The catalogue text of a path: its bytes exactly as the system gives them
// (a backslash is a file-name character like any other; nothing is folded,
// resolved or trimmed), so the stored text opens the same file again.
// Nothing when the bytes are not valid UTF-8: the catalogue and the bridge
// carry only UTF-8 text, and a lossy form could name another file or none.
// root_path, absolute_path and normalized_path hold this text.
std::optional<std::string> catalogue_path_text(const std::filesystem::path& path);

}  // namespace loupewise
