#include "http/request_limits.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "http/answer.h"

namespace loupewise::proofing::http {
namespace {

std::string lower_trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool is_photo_upload(const std::string& method, const std::string& path) {
  constexpr std::string_view kPrefix = "/api/desktop/projects/";
  constexpr std::string_view kSuffix = "/photos";
  return method == "POST" && path.starts_with(kPrefix) && path.ends_with(kSuffix) &&
         path.size() > kPrefix.size() + kSuffix.size() &&
         path.find('/', kPrefix.size()) == path.size() - kSuffix.size();
}

}  // namespace

std::size_t body_limit(const std::string& method, const std::string& path, std::size_t max_photo_bytes) {
  return is_photo_upload(method, path) ? max_photo_bytes + 256 * 1024 : kMaxJsonBody;
}

bool keeps_body(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "DELETE" && method != "OPTIONS";
}

std::optional<Refusal> check_head(const httplib::Request& req, std::size_t header_bytes, std::size_t target_bytes,
                                  std::size_t limit) {
  if (req.headers.size() > kMaxHeaderFields || header_bytes > kMaxHeaderBytes)
    return Refusal{431, "Too many or too large header fields"};
  if (target_bytes > kMaxTargetBytes) return Refusal{414, "Request line too long"};
  if (req.has_header("Content-Encoding")) {
    for (std::size_t i = 0; i < req.get_header_value_count("Content-Encoding"); ++i)
      if (lower_trimmed(req.get_header_value("Content-Encoding", i)) != "identity")
        return Refusal{415, "Compressed request bodies are not accepted"};
  }
  if (req.has_header("Transfer-Encoding") &&
      (req.get_header_value_count("Transfer-Encoding") > 1 ||
       lower_trimmed(req.get_header_value("Transfer-Encoding")) != "chunked"))
    return Refusal{501, "Only the chunked transfer coding is supported"};
  if (req.has_header("Content-Length")) {
    auto text = req.get_header_value("Content-Length");
    std::size_t length = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return Refusal{400, "Invalid Content-Length"};
    if (length > limit) return Refusal{413, "Request body too large"};
  }
  return std::nullopt;
}

}  // namespace loupewise::proofing::http
