#include "library/file_classify.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "app/paths.h"
#include "library/path_text.h"

namespace loupewise {
namespace {

constexpr std::array<std::string_view, 4> kJpegExtensions{"jpg", "jpeg", "jpe", "jfif"};
constexpr std::array<std::string_view, 31> kRawExtensions{
    "arw", "srf", "sr2", "cr2", "cr3", "crw", "nef", "nrw", "raf", "dng", "orf",
    "ori", "rw2", "raw", "pef", "rwl", "srw", "x3f", "3fr", "fff", "iiq", "dcr",
    "kdc", "k25", "erf", "mef", "mos", "mrw", "bay", "cap", "eip"};

constexpr std::array<unsigned char, 2> kJpegSignature{0xFF, 0xD8};
constexpr std::array<unsigned char, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// True when the file starts with `signature`; false when it differs, is
// shorter, or cannot be opened or read.
template <std::size_t N>
bool starts_with_signature(const std::filesystem::path& path, const std::array<unsigned char, N>& signature) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, N> head{};
  std::size_t got = 0;
  while (got < N) {
    ssize_t n = ::read(fd, head.data() + got, N - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == N && head == signature;
}

}  // namespace

FileKind file_kind_for_extension(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (std::ranges::find(kJpegExtensions, lower) != kJpegExtensions.end()) return FileKind::Jpeg;
  if (lower == "png") return FileKind::Png;
  if (std::ranges::find(kRawExtensions, lower) != kRawExtensions.end()) return FileKind::Raw;
  return FileKind::Unsupported;
}

std::optional<MediaType> classify_file(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  auto extension = split_file_name(name).extension.value_or("");
  // An extension that is not valid UTF-8 counts as none.
  if (lossy_utf8(extension) != extension) return std::nullopt;
  switch (file_kind_for_extension(extension)) {
    case FileKind::Jpeg:
      if (starts_with_signature(path, kJpegSignature)) return MediaType::Jpeg;
      return std::nullopt;
    case FileKind::Png:
      if (starts_with_signature(path, kPngSignature)) return MediaType::Other;
      return std::nullopt;
    case FileKind::Raw:
      return MediaType::Raw;
    case FileKind::Unsupported:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace loupewise
