#include "proofing/service_client.h"

#include <cctype>

namespace loupewise::proofing {
namespace {

Json body_json(const std::string& body) {
  auto parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return Json::object();
  return parsed;
}

bool names_error(const Json& body) { return !body.is_object() || (body.contains("error") && body["error"].is_string()); }

std::string error_text(const Json& body) {
  if (body.is_object() && body.contains("error") && body["error"].is_string()) return body["error"].get<std::string>();
  return {};
}

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::string link_language(const std::string& language) {
  if (language.size() >= 2 && std::tolower(static_cast<unsigned char>(language[0])) == 'z' &&
      std::tolower(static_cast<unsigned char>(language[1])) == 'h')
    return "zh";
  return "en";
}

std::string url_encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

ServiceClient::ServiceClient(Host& host, std::string language) : host_(host), locale_(link_language(language)) {
  auto base = host_.proofing_base_url();
  if (base) base_url_ = without_trailing_slashes(*base);
  else base_url_error_ = base.error();
}

Result<HttpAnswer> ServiceClient::attempt(const Call& call, const std::string& token) {
  HttpRequest request;
  request.method = call.method;
  request.url = base_url_ + call.path;
  request.headers = {"Authorization: Bearer " + token, "Accept-Language: " + locale_, "X-Locale: " + locale_,
                     "Accept: application/json"};
  if (!call.form.empty()) {
    request.form = call.form;
  } else if (call.json) {
    request.body = call.json->dump();
    request.headers.push_back("Content-Type: application/json");
  }
  request.max_answer_bytes = kJsonAnswerLimit;
  auto answer = exchange(request);
  if (!answer && answer.error().kind == HttpError::Kind::TooLarge)
    return std::unexpected(Failure{0, "The proofing service's answer was refused: " + answer.error().message});
  if (!answer)
    return std::unexpected(Failure{0, "Could not connect to the proofing service at " + base_url_ +
                                          ". Make sure the service is reachable and its configured base URL is "
                                          "correct. Details: " + answer.error().message});
  return *answer;
}

Result<Json> ServiceClient::send(const Call& call) {
  if (base_url_.empty()) return std::unexpected(Failure{0, base_url_error_.empty() ? "No proofing service" : base_url_error_});
  auto token = host_.proofing_access_token(false);
  if (!token) return std::unexpected(Failure{401, token.error()});
  auto answer = attempt(call, *token);
  if (!answer) return std::unexpected(answer.error());
  Json body = body_json(answer->body);
  if (answer->status == 401 && names_error(body)) {
    auto fresh = host_.proofing_access_token(true);
    if (!fresh) return std::unexpected(Failure{401, fresh.error()});
    answer = attempt(call, *fresh);
    if (!answer) return std::unexpected(answer.error());
    body = body_json(answer->body);
  }
  if (answer->status < 200 || answer->status > 299) {
    std::string text = error_text(body);
    if (text.empty()) text = "Request failed (" + std::to_string(answer->status) + ")";
    return std::unexpected(Failure{answer->status, std::move(text)});
  }
  return body;
}

}  // namespace loupewise::proofing
