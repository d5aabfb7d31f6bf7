#pragma once
// What every request and answer passes through: security headers, CORS for
// the desktop app's page, the Host check against DNS rebinding, the
// same-origin check of the client page's changes, the client's address and
// log lines that carry no secrets.
#include <httplib.h>

#include <string>

#include "http/server.h"

namespace loupewise::proofing::http {

// Adds the headers every answer carries (nosniff, no referrer, no framing,
// no caching unless the route chose otherwise, a CSP where none is set).
void add_security_headers(const httplib::Request& req, httplib::Response& res);

// The origin of the desktop app's own page, the only one the desktop API
// answers CORS requests from.
inline constexpr std::string_view kDesktopAppOrigin = "app://localhost";

// Answers CORS pre-flight requests of the desktop API: allowed for the
// desktop app's origin, refused (403) for any other; true when it answered.
bool answer_preflight(const httplib::Request& req, httplib::Response& res);

// Whether the request's Host names this service: the public URL's host when
// one is set, else a loopback name or the listening address. A web page on a
// name that resolves to this machine (DNS rebinding) sends its own name.
bool host_allowed(const httplib::Request& req, const ServerOptions& options);

// True unless `req` changes state on the client API from another origin: such
// requests must carry an Origin equal to the service's own.
bool same_origin_or_safe(const httplib::Request& req, const ServerOptions& options);

// The address attempts are counted against.
std::string client_address(const httplib::Request& req, const ServerOptions& options);

// The path with slugs and media capabilities replaced by "*", for logs.
std::string loggable_path(const std::string& path);

// The scheme and host of the public URL ("https://proof.example.com"), or
// empty when none is set.
std::string public_origin(const ServerOptions& options);

}  // namespace loupewise::proofing::http
