#pragma once
// Turns a whole request into its answer: what runs around every route.
#include <httplib.h>

#include "http/request_limits.h"
#include "http/router.h"
#include "http/server.h"

namespace loupewise::proofing::http {

// Answers `req`: a CORS pre-flight, the same-origin check of the client
// API, then its route (404 when none, 500 when it throws); then finish().
void answer_request(const Router& router, const ServerOptions& options, httplib::Request& req,
                    httplib::Response& res);

// Answers a request refused before its route ran; then finish().
void answer_refusal(const Refusal& refusal, const httplib::Request& req, httplib::Response& res);

// Gives a failure without a body its {"error": text}, adds the security
// headers and logs the request line.
void finish(const httplib::Request& req, httplib::Response& res);

}  // namespace loupewise::proofing::http
