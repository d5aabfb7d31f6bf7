#include "proofing/http_exchange.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace loupewise::proofing {
namespace {

constexpr long kConnectTimeoutMs = 10'000;
constexpr long kWholeTimeoutMs = 120'000;
// A transfer slower than this many bytes a second for this long is given up.
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 30;

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
  void operator()(char* text) const { curl_free(text); }
};
template <class T>
using Owned = std::unique_ptr<T, CurlFree>;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

struct Receiver {
  std::string body;
  std::size_t limit = 0;
  bool over = false;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const std::size_t bytes = size * count;
  if (receiver->body.size() + bytes > receiver->limit) {
    receiver->over = true;
    return 0;  // aborts the transfer
  }
  receiver->body.append(data, bytes);
  return bytes;
}

std::string too_large(std::size_t limit) {
  return "The answer is larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

std::expected<void, std::string> check_service_url(const std::string& url) {
  init_curl_once();
  Owned<CURLU> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::unexpected("The address " + url + " is not a URL");
  char* scheme_text = nullptr;
  char* host_text = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme_text, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host_text, 0);
  Owned<char> scheme(scheme_text), host(host_text);
  const std::string scheme_name = scheme ? scheme.get() : "";
  if (scheme_name == "https") return {};
  if (scheme_name == "http" && host && is_loopback(host.get())) return {};
  if (scheme_name == "http") return std::unexpected("Plain http is only allowed to this computer; use https for " + url);
  return std::unexpected("The address " + url + " is neither https nor http");
}

std::expected<HttpAnswer, HttpError> exchange(const HttpRequest& request) {
  using enum HttpError::Kind;
  if (auto allowed = check_service_url(request.url); !allowed) return std::unexpected(HttpError{NotSent, allowed.error()});
  Owned<CURL> curl(curl_easy_init());
  if (!curl) return std::unexpected(HttpError{NotSent, "The HTTP client could not be started"});
  CURL* c = curl.get();
  const bool https = request.url.starts_with("https:") || request.url.starts_with("HTTPS:");
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, kWholeTimeoutMs);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_answer_bytes));
  // Never a proxy from the environment: the token goes only where it is meant to.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "GET") curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

  Owned<curl_slist> headers;
  // libcurl would otherwise send "Expect: 100-continue" and wait for it.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  for (const auto& header : request.headers) headers.reset(curl_slist_append(headers.release(), header.c_str()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  Owned<curl_mime> mime;
  if (!request.form.empty()) {
    mime.reset(curl_mime_init(c));
    for (const auto& part : request.form) {
      curl_mimepart* field = curl_mime_addpart(mime.get());
      curl_mime_name(field, part.name.c_str());
      curl_mime_data(field, part.data.data(), part.data.size());
      if (part.file_name) curl_mime_filename(field, part.file_name->c_str());
      if (part.content_type) curl_mime_type(field, part.content_type->c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (request.body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  Receiver receiver;
  receiver.limit = request.max_answer_bytes;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);

  const CURLcode sent = curl_easy_perform(c);
  if (receiver.over || sent == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected(HttpError{TooLarge, too_large(request.max_answer_bytes)});
  if (sent != CURLE_OK) return std::unexpected(HttpError{NotSent, curl_easy_strerror(sent)});
  HttpAnswer answer;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  char* type = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
  if (type) answer.content_type = type;
  answer.body = std::move(receiver.body);
  return answer;
}

}  // namespace loupewise::proofing
