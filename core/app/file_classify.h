#pragma once
// Which files the folder scan accepts and as what.
#include <string_view>

#include "app/records.h"

namespace loupewise {

// The kinds of file name the scan knows, from the extension.
enum class FileKind { Jpeg, Png, Heif, Raw, Unsupported };

// Looks the name's extension (the text after its last dot; none when the
// only dot is the first character) up in the fixed JPEG, PNG, HEIF (heic,
// heif) and RAW sets,
// case-insensitively. An extension that is not valid UTF-8 is unsupported.
FileKind file_kind_for_name(std::string_view file_name);

// What the first bytes of a JPEG or PNG file showed.
struct SignatureCheck {
  enum class Result { Matches, Differs, TooShort, ReadError } result = Result::ReadError;
  int error = 0;  // errno of a ReadError
};

// Reads the signature of its kind from the open file `fd` (FF D8 for JPEG,
// the eight PNG bytes for PNG) from the current position: Matches, Differs
// (another kind of file), TooShort (the file ends first) or ReadError.
// RAW and HEIF files have no check and are never read (Differs for any
// other kind).
SignatureCheck check_signature(int fd, FileKind kind);

// Whether the scan checks the first bytes of files of `kind` (JPEG, PNG).
bool has_signature(FileKind kind);

// The media type a file of an accepted kind is stored with: jpeg, other for
// PNG and HEIF, raw.
MediaType media_type_of(FileKind kind);

}  // namespace loupewise
