#include "preview/extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "preview/embedded_jpeg.h"
#include "preview/preview_locator.h"

namespace loupewise::preview {
namespace {

// True when the text after the last dot of the final component is jpg or
// jpeg in any letter case.
bool has_jpeg_extension(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "jpg" || ext == "jpeg";
}

std::string os_error(int code) { return std::strerror(code); }

// An open file and its size; the descriptor is closed with the object.
struct OpenFile {
  int fd = -1;
  std::size_t size = 0;
  // A copy would close the same descriptor twice, so open_file fills the caller's object in place.
  // This also covers its error returns after ::open.
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens `path` for reading; the error is the system's text.
std::expected<void, std::string> open_file(const std::filesystem::path& path, OpenFile& file) {
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return std::unexpected(os_error(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error(errno));
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) return std::unexpected(os_error(EISDIR));
  file.size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return {};
}

// Reads bytes [begin, end) of the file.
std::expected<std::vector<std::uint8_t>, std::string> read_range(const OpenFile& file, std::size_t begin,
                                                                 std::size_t end) {
  std::vector<std::uint8_t> out(end - begin);
  std::size_t got = 0;
  while (got < out.size()) {
    // pread may return fewer bytes than asked, so got advances both the buffer and the file
    // position.
    ssize_t n = ::pread(file.fd, out.data() + got, out.size() - got, static_cast<off_t>(begin + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_error(errno));
    // The file ended before the range was full, for instance because it shrank after fstat; this
    // fails instead of returning a partly filled buffer.
    if (n == 0) return std::unexpected(os_error(EIO));
    got += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> extract_embedded_jpeg(const std::filesystem::path& path,
                                                                            std::size_t window,
                                                                            ExtractionReport* report) {
  ExtractionReport unused;
  ExtractionReport& told = report ? *report : unused;
  told = {};
  OpenFile file;
  if (has_jpeg_extension(path)) {
    if (auto opened = open_file(path, file); !opened) return std::unexpected("Cannot read JPEG: " + opened.error());
    auto whole = read_range(file, 0, file.size);
    if (!whole) return std::unexpected("Cannot read JPEG: " + whole.error());
    told = {file.size, false, 0, file.size};
    return whole;
  }
  if (auto opened = open_file(path, file); !opened) return std::unexpected("Cannot read file: " + opened.error());
  // The structure names the few ranges to read (directories, the preview):
  // the kernel's read-ahead would read far more than those around them.
  (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_RANDOM);
  ReadBudget reads;
  if (auto located = locate_by_structure(file.fd, file.size, reads)) {
    told = {reads.used, true, located->range.begin, located->range.end};
    return std::move(located->bytes);
  }
  // Without a structure the whole file is searched, front to back.
  (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  ByteReader reader(file.fd, file.size, window, &reads);
  EmbeddedJpeg found = find_embedded_jpeg(reader);
  told.bytes_read = reads.used;
  if (reader.error()) return std::unexpected("Cannot read file: " + os_error(reader.error()));
  if (!found.range) return std::unexpected(found.raf ? "No embedded JPEG in RAF" : "No embedded JPEG found");
  auto bytes = read_range(file, found.range->begin, found.range->end);
  if (!bytes) return std::unexpected("Cannot read file: " + bytes.error());
  told.bytes_read += found.range->size();
  told.begin = found.range->begin;
  told.end = found.range->end;
  return bytes;
}

}  // namespace loupewise::preview
