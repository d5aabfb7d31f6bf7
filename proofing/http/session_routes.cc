#include "http/answer.h"
#include "http/guard.h"
#include "http/routes.h"
#include "service/accounts.h"

namespace loupewise::proofing::http {
namespace {

json token_answer(const TokenPair& pair) {
  return {{"accessToken", pair.access_token}, {"expiresAt", pair.expires_at}, {"refreshToken", pair.refresh_token}};
}

}  // namespace

void add_session_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;
  const ServerOptions& options = context.options;

  server.Post("/api/desktop/session", [&service, &options](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto email = required_text(*body, "email", 254);
    if (!email) return answer_failure(res, email.error());
    auto password = required_text(*body, "password", 1024, Controls::kept);
    if (!password) return answer_failure(res, password.error());
    auto pair = sign_in(service, *email, *password, client_address(req, options));
    if (!pair) return answer_failure(res, pair.error());
    answer_json(res, 200, token_answer(*pair));
  });

  server.Post("/api/desktop/session/refresh", [&service](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto token = required_text(*body, "refreshToken", 256);
    if (!token) return answer_failure(res, token.error());
    auto pair = refresh_sign_in(service, *token);
    if (!pair) return answer_failure(res, pair.error());
    answer_json(res, 200, token_answer(*pair));
  });

  server.Delete("/api/desktop/session", [&service](const httplib::Request& req, httplib::Response& res) {
    auto caller = authenticate(service, bearer_token(req));
    if (!caller) return answer_failure(res, caller.error());
    if (auto ended = sign_out(service, *caller); !ended) return answer_failure(res, ended.error());
    res.status = 204;
  });
}

}  // namespace loupewise::proofing::http
