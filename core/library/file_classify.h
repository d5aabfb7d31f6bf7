#pragma once
// Which files the folder scan accepts and as what.
#include <string_view>

#include "app/records.h"

namespace loupewise {

// The kinds of file name the scan knows, from the extension.
enum class FileKind { Jpeg, Png, Raw, Unsupported };

// Looks the name's extension (the text after its last dot; none when the
// only dot is the first character) up in the fixed JPEG, PNG and RAW sets,
// case-insensitively. An extension that is not valid UTF-8 is unsupported.
FileKind file_kind_for_name(std::string_view file_name);

// True when the open file `fd` starts with the signature of its kind: FF D8
// for JPEG, the eight PNG bytes for PNG. False when the bytes differ, the
// file is shorter or cannot be read. RAW files have no check and are never
// read. Reads from the current position.
bool has_signature(int fd, FileKind kind);

// The media type a file of an accepted kind is stored with: jpeg, other for
// PNG, raw.
MediaType media_type_of(FileKind kind);

}  // namespace loupewise
