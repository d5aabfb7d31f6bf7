#pragma once
// File reading and durable writing shared by the settings commands.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/json.h"

namespace loupewise {

// The whole file as bytes, or the system's error text.
std::expected<std::string, std::string> read_file_text(const std::filesystem::path& path);

// Parses JSON text; the error is the parser's message.
std::expected<Json, std::string> parse_json_text(std::string_view text);

// Writes `text` to `path` (created or truncated, mode 0644 before umask) and
// flushes it to the disk before returning. On failure the error is the
// system's text and the file may hold part of `text`.
std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view text);

// Flushes the content of the file at `path` to the disk. The error is the
// system's text.
std::expected<void, std::string> sync_file(const std::filesystem::path& path);

// Flushes a directory's entries to the disk, so that a rename inside it
// survives a power cut. The error is the system's text.
std::expected<void, std::string> sync_directory(const std::filesystem::path& dir);

}  // namespace loupewise
