#pragma once
// What a request's head must satisfy before its body is read, and how much
// body each route may send.
#include <httplib.h>

#include <cstddef>
#include <optional>
#include <string>

namespace loupewise::proofing::http {

inline constexpr std::size_t kMaxHeaderFields = 100;
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;  // names, values and their separators
inline constexpr std::size_t kMaxTargetBytes = 8192;       // path and query

// A request answered without running its route.
struct Refusal {
  int status;
  std::string message;
};

// The largest body the route of `method` and `path` takes: a photo upload
// the photo limit and room for its form, any other route a JSON body.
std::size_t body_limit(const std::string& method, const std::string& path, std::size_t max_photo_bytes);

// Whether the route keeps its body: GET, HEAD, DELETE and OPTIONS have none
// to parse, so one sent with them is read (counted against the limit) and
// dropped.
bool keeps_body(const std::string& method);

// The refusal of a request head whose header fields take `header_bytes`, or
// nothing when its body may be read: too many or too large header fields
// (431), a target that is too long (414), a compressed body (415), a
// transfer coding other than chunked (501), a declared length above `limit`
// (413).
std::optional<Refusal> check_head(const httplib::Request& req, std::size_t header_bytes, std::size_t target_bytes,
                                  std::size_t limit);

}  // namespace loupewise::proofing::http
