#include "app/file_classify.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "app/paths.h"

namespace loupewise {
namespace {

constexpr std::array<std::string_view, 4> kJpegExtensions{"jpg", "jpeg", "jpe", "jfif"};
constexpr std::array<std::string_view, 31> kRawExtensions{
    "arw", "srf", "sr2", "cr2", "cr3", "crw", "nef", "nrw", "raf", "dng", "orf", "ori", "rw2", "raw", "pef", "rwl",
    "srw", "x3f", "3fr", "fff", "iiq", "dcr", "kdc", "k25", "erf", "mef", "mos", "mrw", "bay", "cap", "eip"};

constexpr std::string_view kJpegSignature{"\xFF\xD8", 2};
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};

}  // namespace

FileKind file_kind_for_name(std::string_view file_name) {
  std::string_view extension = split_file_name(file_name).extension.value_or("");
  // The longest known extension has four letters.
  if (extension.empty() || extension.size() > 4 || lossy_utf8(extension) != extension) return FileKind::Unsupported;
  std::string lower(extension);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (std::ranges::find(kJpegExtensions, lower) != kJpegExtensions.end()) return FileKind::Jpeg;
  if (lower == "png") return FileKind::Png;
  if (lower == "heic" || lower == "heif") return FileKind::Heif;
  if (std::ranges::find(kRawExtensions, lower) != kRawExtensions.end()) return FileKind::Raw;
  return FileKind::Unsupported;
}

SignatureCheck check_signature(int fd, FileKind kind) {
  using Result = SignatureCheck::Result;
  if (!has_signature(kind)) return {Result::Differs};
  std::string_view signature = kind == FileKind::Jpeg ? kJpegSignature : kPngSignature;
  std::array<char, 8> head{};
  std::size_t got = 0;
  while (got < signature.size()) {
    ssize_t n = ::read(fd, head.data() + got, signature.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {Result::ReadError, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string_view read(head.data(), got);
  if (read == signature) return {Result::Matches};
  if (signature.starts_with(read)) return {Result::TooShort};
  return {Result::Differs};
}

bool has_signature(FileKind kind) { return kind == FileKind::Jpeg || kind == FileKind::Png; }

MediaType media_type_of(FileKind kind) {
  switch (kind) {
    case FileKind::Jpeg:
      return MediaType::Jpeg;
    case FileKind::Raw:
      return MediaType::Raw;
    default:
      return MediaType::Other;
  }
}

}  // namespace loupewise
