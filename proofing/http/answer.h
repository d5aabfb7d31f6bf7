#pragma once
// Reading JSON requests and writing JSON answers. Failure answers are
// {"error": text} with the status of the failure's kind.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "service/outcome.h"

namespace loupewise::proofing::http {

using nlohmann::json;

// Largest JSON request body accepted.
inline constexpr std::size_t kMaxJsonBody = 64 * 1024;

// The HTTP status for a kind of failure.
int status_of(Fault fault);

void answer_json(httplib::Response& res, int status, const json& body);

// Answers a failure; internal failures are logged and answered without detail.
void answer_failure(httplib::Response& res, const Failure& failure);

// The body as a JSON object; fails on an empty, oversized, malformed or
// non-object body.
Result<json> json_object_body(const httplib::Request& req);

// Whether a text field may hold control characters: refused in what the
// service shows or matches on, kept in what it stores exactly as sent (a
// password, a folder path).
enum class Controls { refused, kept };

// A text field: absent or null gives nothing; another type, more than
// `max_bytes` or (unless kept) control characters fail with a message naming
// the field. The JSON parser has already refused invalid UTF-8.
Result<std::optional<std::string>> optional_text(const json& body, const char* name, std::size_t max_bytes,
                                                 Controls controls = Controls::refused);

// As optional_text, but absence fails too.
Result<std::string> required_text(const json& body, const char* name, std::size_t max_bytes,
                                  Controls controls = Controls::refused);

// An integer field (a JSON number without fraction); absent gives nothing.
Result<std::optional<std::int64_t>> optional_integer(const json& body, const char* name);

// A Content-Disposition value that saves the answer as `file_name` with a
// ".jpg" ending (the proofs are JPEGs): a plain-ASCII name for old
// browsers and the exact name percent-encoded beside it. Quotes, slashes
// and control characters never reach the header.
std::string attachment_disposition(const std::string& file_name);

// The bearer token of the Authorization header, or empty.
std::string bearer_token(const httplib::Request& req);

// The value of cookie `name` in the Cookie header, or empty.
std::string cookie_value(const httplib::Request& req, std::string_view name);

}  // namespace loupewise::proofing::http
