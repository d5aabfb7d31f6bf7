#pragma once
// Writing a whole text file beside exported photos (a list of the client's
// comments, say): whole or nothing.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace loupewise {

// The error text when the file is already there and overwriting was not asked for.
inline constexpr std::string_view kFileExists = "FILE_EXISTS";

// Writes `text` to `path` under a temporary name in the same folder, flushes
// it and puts it in place, so that `path` holds either all of `text` or what
// it held before. Without `overwrite` an existing `path` is left as it is and
// the error is kFileExists; otherwise the error is the system's text. The
// temporary file never outlives a failure.
std::expected<void, std::string> write_text_file(const std::filesystem::path& path, std::string_view text,
                                                 bool overwrite);

}  // namespace loupewise
