#include "http/guard.h"

#include <cctype>

#include "http/answer.h"

namespace loupewise::proofing::http {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool changes_state(const std::string& method) { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }

bool from_desktop_app(const httplib::Request& req) { return req.get_header_value("Origin") == kDesktopAppOrigin; }

// The host name of a Host header or URL authority, lower case, without port.
std::string host_name(std::string_view authority) {
  auto end = authority.starts_with('[') ? authority.find(']') + 1 : authority.rfind(':');
  std::string name(authority.substr(0, end));
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void add_security_headers(const httplib::Request& req, httplib::Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
  if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
  if (!res.has_header("Content-Security-Policy"))
    res.set_header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
  if (starts_with(req.path, "/api/desktop/")) {
    if (from_desktop_app(req)) res.set_header("Access-Control-Allow-Origin", std::string(kDesktopAppOrigin));
    res.set_header("Vary", "Origin");
  }
}

bool answer_preflight(const httplib::Request& req, httplib::Response& res) {
  if (req.method != "OPTIONS" || !starts_with(req.path, "/api/desktop/")) return false;
  if (!from_desktop_app(req)) {
    answer_json(res, 403, {{"error", "Cross-origin request refused"}});
    return true;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE");
  res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept-Language, X-Locale");
  res.set_header("Access-Control-Max-Age", "600");
  return true;
}

bool host_allowed(const httplib::Request& req, const ServerOptions& options) {
  auto host = host_name(req.get_header_value("Host"));
  if (host.empty()) return false;
  auto origin = public_origin(options);
  if (!origin.empty()) return host == host_name(std::string_view(origin).substr(origin.find("://") + 3));
  if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return true;
  auto listening = host_name(options.host.contains(':') ? "[" + options.host + "]" : options.host);
  return listening != "0.0.0.0" && listening != "[::]" && host == listening;
}

std::string public_origin(const ServerOptions& options) {
  const auto& url = options.public_url;
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  auto host_end = url.find('/', scheme_end + 3);
  return url.substr(0, host_end);
}

bool same_origin_or_safe(const httplib::Request& req, const ServerOptions& options) {
  if (!changes_state(req.method) || !starts_with(req.path, "/api/client/")) return true;
  auto origin = req.get_header_value("Origin");
  if (origin.empty()) return false;
  auto expected = public_origin(options);
  if (expected.empty()) expected = "http://" + req.get_header_value("Host");
  return origin == expected;
}

std::string client_address(const httplib::Request& req, const ServerOptions& options) {
  if (options.trust_forwarded_for) {
    // The proxy appends the address it saw last.
    auto forwarded = req.get_header_value("X-Forwarded-For");
    auto comma = forwarded.rfind(',');
    auto last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    auto first = last.find_first_not_of(' ');
    if (first != std::string::npos) return last.substr(first);
  }
  return req.remote_addr;
}

std::string loggable_path(const std::string& path) {
  // Segments that follow these prefixes are capabilities or slugs.
  static constexpr std::string_view kSecretAfter[] = {"/media/", "/api/client/projects/", "/en/select/",
                                                       "/zh/select/"};
  for (auto prefix : kSecretAfter) {
    if (!starts_with(path, prefix)) continue;
    auto rest = path.find('/', prefix.size());
    return std::string(prefix) + "*" + (rest == std::string::npos ? "" : path.substr(rest));
  }
  return path;
}

}  // namespace loupewise::proofing::http
