#pragma once
// Which files the folder scan accepts and as what.
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/records.h"

namespace loupewise {

// The kinds of extension the scan knows.
enum class FileKind { Jpeg, Png, Raw, Unsupported };

// Looks an extension up (case-insensitive, without the dot) in the fixed
// JPEG, PNG and RAW sets.
FileKind file_kind_for_extension(std::string_view extension);

// Classifies the file at `path` by its name's extension: JPEG and PNG files
// must start with their signature (FF D8, or the eight PNG bytes) and are
// read for that only; RAW files are never opened. Gives nothing for files
// the scan ignores: unknown or missing extension, an extension that is not
// UTF-8, a failed signature check or a file that cannot be read.
std::optional<MediaType> classify_file(const std::filesystem::path& path);

}  // namespace loupewise
