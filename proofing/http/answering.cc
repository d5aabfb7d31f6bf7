#include "http/answering.h"

#include "app/logging.h"
#include "http/answer.h"
#include "http/guard.h"

namespace loupewise::proofing::http {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::http";

std::string default_error_text(int status) {
  switch (status) {
    case 400: return "Bad request";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request body too large";
    case 414: return "Request line too long";
    default: return status >= 500 ? "Internal server error" : "Request failed";
  }
}

}  // namespace

void answer_request(const Router& router, const ServerOptions& options, httplib::Request& req,
                    httplib::Response& res) {
  if (answer_preflight(req, res)) return finish(req, res);
  if (!same_origin_or_safe(req, options)) {
    answer_json(res, 403, {{"error", "Cross-origin request refused"}});
    return finish(req, res);
  }
  try {
    if (!router.dispatch(req, res)) res.status = 404;
    else if (res.status == -1) res.status = 200;
  } catch (...) {
    log::error(kLog, "A request handler failed with an exception");
    res = httplib::Response();
    answer_json(res, 500, {{"error", "Internal server error"}});
  }
  finish(req, res);
}

void answer_refusal(const Refusal& refusal, const httplib::Request& req, httplib::Response& res) {
  answer_json(res, refusal.status, {{"error", refusal.message}});
  finish(req, res);
}

void finish(const httplib::Request& req, httplib::Response& res) {
  if (res.status >= 400 && res.body.empty()) answer_json(res, res.status, {{"error", default_error_text(res.status)}});
  add_security_headers(req, res);
  log::info(kLog, req.method + " " + loggable_path(req.path) + " " + std::to_string(res.status));
}

}  // namespace loupewise::proofing::http
