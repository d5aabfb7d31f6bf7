#pragma once
// Room kept on the catalogue's disk: a file of reserved blocks beside the
// database, given up the moment a write finds the disk full, so that a
// rating still commits on a disk another program has filled.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace loupewise {

inline constexpr std::uint64_t kRoomReserveBytes = 16 * 1024 * 1024;

// "room.reserve" beside the database file `database`.
std::filesystem::path room_reserve_path(const std::filesystem::path& database);

// Makes sure the reserve file holds kRoomReserveBytes of allocated blocks;
// true when it does. A disk without the room leaves no partial file.
bool keep_room_reserve(const std::filesystem::path& reserve);

// Removes the reserve file; true when there was one to give up.
bool release_room_reserve(const std::filesystem::path& reserve);

// True for SQLite's "database or disk is full" (in any error text).
bool is_disk_full_error(std::string_view error);

}  // namespace loupewise
