#pragma once
// Opening the catalogue database.
#include <expected>
#include <filesystem>
#include <string>

#include "catalog/sqlite.h"

namespace loupewise {

// app data directory / "loupewise": holds the database, backups and cache.
std::filesystem::path data_folder(const std::filesystem::path& app_data_dir);

// data folder / "loupewise.db".
std::filesystem::path database_path(const std::filesystem::path& app_data_dir);

// data folder / "backups".
std::filesystem::path backups_folder(const std::filesystem::path& app_data_dir);

// Creates the data folder, opens loupewise.db read-write (created if
// missing, URI names allowed, no SQLite mutex) and applies the connection
// PRAGMAs. Errors are "The catalogue folder {path} is read-only" (a
// read-only mount, or a folder this user may not write),
// "Failed to create database directory: …",
// "Failed to open database: …" or "Failed to configure database PRAGMAs: …".
std::expected<sql::Connection, std::string> open_catalogue(const std::filesystem::path& app_data_dir);

// Opens the catalogue file at `path` read-only (URI names allowed, no SQLite
// mutex) with the same PRAGMAs, for queries that run beside the writer: in
// WAL mode such a connection reads the last committed state without waiting
// for a write in progress. Errors are "Failed to open database: …" or
// "Failed to configure database PRAGMAs: …".
std::expected<sql::Connection, std::string> open_catalogue_reader(const std::string& path);

}  // namespace loupewise
