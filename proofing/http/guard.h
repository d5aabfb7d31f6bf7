#pragma once
// What every request and answer passes through: security headers, CORS for
// the desktop API, the same-origin check of the client page's changes, the
// client's address and log lines that carry no secrets.
#include <httplib.h>

#include <string>

#include "http/server.h"

namespace loupewise::proofing::http {

// Adds the headers every answer carries (nosniff, no referrer, no framing,
// no caching unless the route chose otherwise, a CSP where none is set).
void add_security_headers(const httplib::Request& req, httplib::Response& res);

// Answers CORS pre-flight requests of the desktop API (bearer tokens, no
// cookies, so any origin may call it); true when it answered.
bool answer_preflight(const httplib::Request& req, httplib::Response& res);

// True unless `req` changes state on the client API from another origin: such
// requests must carry an Origin equal to the service's own.
bool same_origin_or_safe(const httplib::Request& req, const ServerOptions& options);

// Gives a POST, PUT or PATCH that carries neither Content-Length nor
// Transfer-Encoding an explicit empty body, which is what such a request
// has; the library would otherwise wait for the body until the read timeout
// and then refuse the request.
void mark_missing_body_empty(httplib::Request& req);

// Makes the answer to `req` end its connection ("Connection: close"), so the
// thread serving it is free for a connection that waits.
void close_after_answer(httplib::Request& req);

// The address attempts are counted against.
std::string client_address(const httplib::Request& req, const ServerOptions& options);

// The path with slugs and media capabilities replaced by "*", for logs.
std::string loggable_path(const std::string& path);

// The scheme and host of the public URL ("https://proof.example.com"), or
// empty when none is set.
std::string public_origin(const ServerOptions& options);

}  // namespace loupewise::proofing::http
