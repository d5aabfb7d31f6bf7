#pragma once
// Requests to the proofing service on behalf of the signed-in photographer:
// the base URL and the access token come from the Host; every request
// carries the bearer token and the language headers, JSON goes both ways,
// a 401 that names an error is retried once with a refreshed token, and a
// failure carries the text the user sees.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/json.h"
#include "proofing/http_exchange.h"

namespace loupewise::proofing {

// The most bytes a JSON answer may have.
inline constexpr std::size_t kJsonAnswerLimit = 4u * 1024 * 1024;

// A request that failed: the HTTP status (0 when nothing was answered) and
// the text to show.
struct Failure {
  long status = 0;
  std::string message;
};

template <class T>
using Result = std::expected<T, Failure>;

struct Call {
  std::string method = "GET";
  std::string path;           // starts with "/", its parameters encoded
  std::optional<Json> json;   // sent as application/json
  std::vector<FormPart> form; // sent as a multipart form
};

// "zh" when `language` starts with "zh" (in any case), else "en".
std::string link_language(const std::string& language);

// `text` percent-encoded for a path segment or a query value.
std::string url_encoded(const std::string& text);

class ServiceClient {
 public:
  // `language` is the interface language the service answers in.
  ServiceClient(Host& host, std::string language);

  // Sends `call`; the answer's JSON (an empty object when the body is empty
  // or not JSON). Fails with "Not signed in" without a token, with the
  // connection message when nothing could be sent, with the body's `error`
  // or "Request failed (<status>)" when the final status is not a success.
  Result<Json> send(const Call& call);

  // The service base URL without its trailing "/"; empty when the Host has none.
  const std::string& base_url() const { return base_url_; }

 private:
  Result<HttpAnswer> attempt(const Call& call, const std::string& token);

  Host& host_;
  std::string locale_;
  std::string base_url_;
  std::string base_url_error_;
};

}  // namespace loupewise::proofing
