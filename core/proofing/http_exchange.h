#pragma once
// One HTTP exchange over libcurl, as the proofing client needs it: TLS
// verified, plain http only to a loopback host, no redirects, an answer
// capped in bytes, and timeouts for connecting and for a stalled transfer.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace loupewise::proofing {

// One part of a multipart form; a part with a file name is sent as a file.
struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::optional<std::string> body;   // sent as it is
  std::vector<FormPart> form;        // a multipart form when not empty
  std::size_t max_answer_bytes = 4u * 1024 * 1024;
};

// Why an exchange gave no answer: nothing could be sent or received, or the
// answer was larger than allowed.
struct HttpError {
  enum class Kind { NotSent, TooLarge };
  Kind kind = Kind::NotSent;
  std::string message;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
  std::string content_type;
};

// Checks that `url` may be sent to: https, or http to localhost, 127.0.0.0/8
// or [::1]. The error says why not.
std::expected<void, std::string> check_service_url(const std::string& url);

// Sends `request` and waits for the whole answer. Fails with a text naming
// the cause when the request cannot be sent or the answer is cut short
// (including an answer above `max_answer_bytes`); any HTTP status is an
// answer.
std::expected<HttpAnswer, HttpError> exchange(const HttpRequest& request);

}  // namespace loupewise::proofing
