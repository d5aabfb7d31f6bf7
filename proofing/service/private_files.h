#pragma once
// Folders and files only the service's user can read, whatever the umask:
// the data folder holds the database with its password hashes and every
// client's photos.
#include <expected>
#include <filesystem>
#include <string>

namespace loupewise::proofing {

// Creates `folder` and missing parents with mode 0700 and gives `folder`
// that mode when it already exists.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

// Creates `file` empty with mode 0600 when missing, and gives it that mode
// when it exists.
std::expected<void, std::string> make_private_file(const std::filesystem::path& file);

}  // namespace loupewise::proofing
