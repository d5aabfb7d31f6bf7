#include "http/answer.h"

#include <cctype>

#include "app/json.h"
#include "app/logging.h"
#include "service/text.h"

namespace loupewise::proofing::http {

int status_of(Fault fault) {
  switch (fault) {
    case Fault::bad_request: return 400;
    case Fault::unauthorized: return 401;
    case Fault::forbidden: return 403;
    case Fault::not_found: return 404;
    case Fault::conflict: return 409;
    case Fault::closed: return 410;
    case Fault::too_large: return 413;
    case Fault::unsupported: return 415;
    case Fault::too_many: return 429;
    case Fault::busy: return 503;
    case Fault::no_space: return 507;
    case Fault::internal: return 500;
  }
  return 500;
}

void answer_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(loupewise::json_text(body), "application/json");
}

void answer_failure(httplib::Response& res, const Failure& failure) {
  if (failure.fault == Fault::internal) {
    log::error("loupewise_proofing::http", failure.message);
    answer_json(res, 500, {{"error", "Internal server error"}});
    return;
  }
  if (failure.retry_after_seconds > 0)
    res.set_header("Retry-After", std::to_string(failure.retry_after_seconds));
  answer_json(res, status_of(failure.fault), {{"error", failure.message}});
}

Result<json> json_object_body(const httplib::Request& req) {
  if (req.body.size() > kMaxJsonBody) return fail(Fault::too_large, "Request body too large");
  if (req.body.empty()) return fail(Fault::bad_request, "A JSON body is required");
  auto body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) return fail(Fault::bad_request, "Malformed JSON");
  if (!body.is_object()) return fail(Fault::bad_request, "The JSON body must be an object");
  return body;
}

Result<std::optional<std::string>> optional_text(const json& body, const char* name, std::size_t max_bytes,
                                                 Controls controls) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(Fault::bad_request, std::string(name) + " must be a string");
  auto text = it->get<std::string>();
  if (text.size() > max_bytes)
    return fail(Fault::bad_request, std::string(name) + " is longer than " + std::to_string(max_bytes) + " bytes");
  if (controls == Controls::refused && !clean_utf8(text))
    return fail(Fault::bad_request, std::string(name) + " contains control characters");
  return std::optional(std::move(text));
}

Result<std::string> required_text(const json& body, const char* name, std::size_t max_bytes, Controls controls) {
  auto text = optional_text(body, name, max_bytes, controls);
  if (!text) return std::unexpected(text.error());
  if (!*text) return fail(Fault::bad_request, std::string(name) + " is required");
  return std::move(**text);
}

Result<std::optional<std::int64_t>> optional_integer(const json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::optional<std::int64_t>();
  if (it->is_number_integer()) return std::optional(it->get<std::int64_t>());
  if (it->is_number_float()) {
    double value = it->get<double>();
    if (value == static_cast<double>(static_cast<std::int64_t>(value)) && value > -1e15 && value < 1e15)
      return std::optional(static_cast<std::int64_t>(value));
  }
  return fail(Fault::bad_request, std::string(name) + " must be a whole number");
}

std::string attachment_disposition(const std::string& file_name) {
  std::string base = file_name.substr(0, file_name.find_last_of('.'));
  if (auto slash = base.find_last_of("/\\"); slash != std::string::npos) base = base.substr(slash + 1);
  if (base.empty()) base = "photo";
  const std::string name = base + ".jpg";
  std::string plain, encoded;
  constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    bool safe_ascii = c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '/' && c != '%';
    plain.push_back(safe_ascii ? static_cast<char>(c) : '_');
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

std::string bearer_token(const httplib::Request& req) {
  auto header = req.get_header_value("Authorization");
  constexpr std::string_view kPrefix = "Bearer ";
  if (header.size() <= kPrefix.size() || !std::string_view(header).starts_with(kPrefix)) return {};
  return header.substr(kPrefix.size());
}

std::string cookie_value(const httplib::Request& req, std::string_view name) {
  auto header = req.get_header_value("Cookie");
  std::string_view rest(header);
  while (!rest.empty()) {
    auto end = rest.find(';');
    auto pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
  }
  return {};
}

}  // namespace loupewise::proofing::http
