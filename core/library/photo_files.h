#pragma once
// Whether a file on disk is one of the library's photos.
#include <expected>
#include <string>
#include <string_view>

namespace loupewise {

class DbState;

// True when the catalogue holds a photo whose path text is `path` or
// `resolved` (the same file with its links resolved). Reads on one of the
// catalogue's read-only connections, so it never waits for a writer; the
// error text of the read when the catalogue cannot be read.
std::expected<bool, std::string> is_library_photo(DbState& db, std::string_view path, std::string_view resolved);

}  // namespace loupewise
