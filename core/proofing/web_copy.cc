#include "proofing/web_copy.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "preview/jpeg_rendition.h"
#include "proofing/http_exchange.h"

namespace loupewise::proofing {
namespace {

// 64-bit FNV-1a: a name that stays the same from one build to the next.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// `bytes` written to `file` through a temporary file beside it.
std::expected<void, std::string> write_replacing(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const auto temporary = std::filesystem::path(file).concat(".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return std::unexpected("Cannot write the web copy " + file.filename().string());
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return std::unexpected("Cannot write the web copy " + file.filename().string());
  }
  return {};
}

}  // namespace

std::filesystem::path web_copy_file(const std::filesystem::path& previews_dir, const std::string& url) {
  const std::string_view address(url.data(), std::min(url.size(), url.find('?')));
  char name[32];
  std::snprintf(name, sizeof name, "web-%016llx.jpg", static_cast<unsigned long long>(fnv1a(address)));
  return previews_dir / name;
}

std::expected<std::filesystem::path, std::string> web_copy(const std::string& base_url, const std::string& url,
                                                           const std::filesystem::path& previews_dir) {
  if (base_url.empty() || !url.starts_with(base_url + "/"))
    return std::unexpected("The picture is not on the proofing service");
  const auto file = web_copy_file(previews_dir, url);
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) return file;

  HttpRequest request;
  request.url = url;
  request.max_answer_bytes = kPictureAnswerLimit;
  auto answer = exchange(request);
  if (!answer) return std::unexpected(answer.error().message);
  if (answer->status < 200 || answer->status >= 300)
    return std::unexpected("Request failed (" + std::to_string(answer->status) + ")");
  auto picture = preview::decode_scaled(answer->body, kWebCopyLongSide);
  if (!picture) return std::unexpected("The picture from the proofing service is not a JPEG: " + picture.error());
  auto jpeg = preview::encode_jpeg(*picture, 90);
  if (!jpeg) return std::unexpected(jpeg.error());
  auto written = write_replacing(file, *jpeg);
  if (!written) return std::unexpected(written.error());
  return file;
}

}  // namespace loupewise::proofing
