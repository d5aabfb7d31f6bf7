#include "http/answer.h"
#include "http/guard.h"
#include "http/routes.h"
#include "http/views.h"
#include "service/client_access.h"
#include "service/comments.h"
#include "service/media_access.h"

namespace loupewise::proofing::http {
namespace {

constexpr std::string_view kCookie = "loupewise_client";

// The session cookie: only sent back to this project's client API.
std::string session_cookie(const std::string& slug, const std::string& token, const Service& service,
                           const ServerOptions& options) {
  std::string cookie = std::string(kCookie) + "=" + token + "; Path=/api/client/projects/" + slug +
                       "; Max-Age=" + std::to_string(service.settings.client_session_ms / 1000) +
                       "; HttpOnly; SameSite=Lax";
  if (options.public_url.starts_with("https://")) cookie += "; Secure";
  return cookie;
}

// Runs `handle` with the project when the request's cookie opens it.
template <class Handle>
httplib::Server::Handler unlocked(Service& service, Handle handle) {
  return [&service, handle](const httplib::Request& req, httplib::Response& res) {
    auto open = client_project(service, req.matches[1], cookie_value(req, kCookie));
    if (!open) return answer_failure(res, open.error());
    handle(*open, req, res);
  };
}

void answer_picks(httplib::Response& res, const ProjectRecord& project, const std::vector<std::string>& picks) {
  answer_json(res, 200, {{"picks", picks}, {"pickCount", picks.size()}, {"selectionLimit", project.selection_limit}});
}

}  // namespace

void add_client_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;
  const ServerOptions& options = context.options;
  const std::string kProject = R"(/api/client/projects/([^/]+))";

  server.Post(kProject + "/unlock", [&service, &options](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto code = required_text(*body, "code", 64);
    if (!code) return answer_failure(res, code.error());
    auto name = optional_text(*body, "name", 4 * kLongestPersonName);
    if (!name) return answer_failure(res, name.error());
    auto opened = unlock_project(service, req.matches[1], *code, name->value_or(""), client_address(req, options));
    if (!opened) return answer_failure(res, opened.error());
    res.set_header("Set-Cookie", session_cookie(opened->project.slug, opened->session_token, service, options));
    answer_json(res, 200, {{"project", client_project_json(opened->project)}});
  });

  // What the page shows above the code field; no session needed.
  server.Get(kProject + "/cover", [&service](const httplib::Request& req, httplib::Response& res) {
    auto project = linked_project(service, req.matches[1]);
    if (!project) return answer_failure(res, project.error());
    answer_json(res, 200,
                {{"project", {{"name", project->name}, {"closed", gallery_closed(*project, service.now())}}}});
  });

  server.Get(kProject, unlocked(service, [&service](const OpenProject& open, const httplib::Request&,
                                                    httplib::Response& res) {
    auto view = client_view(service, open);
    if (!view) return answer_failure(res, view.error());
    res.status = 200;
    res.set_content(client_photos_text(open, view->list, media_query(service, client_media_grant(open.session)),
                                       view->comments, view->unsure),
                    "application/json");
  }));

  server.Put(kProject + "/picks/([^/]+)", unlocked(service, [&service](const OpenProject& open,
                                                                      const httplib::Request& req,
                                                                      httplib::Response& res) {
    auto picks = pick_photo(service, open, req.matches[2]);
    if (!picks) return answer_failure(res, picks.error());
    answer_picks(res, open.project, *picks);
  }));

  server.Delete(kProject + "/picks/([^/]+)", unlocked(service, [&service](const OpenProject& open,
                                                                         const httplib::Request& req,
                                                                         httplib::Response& res) {
    auto picks = unpick_photo(service, open, req.matches[2]);
    if (!picks) return answer_failure(res, picks.error());
    answer_picks(res, open.project, *picks);
  }));

  // "Not sure" beside a pick: PUT marks it, DELETE takes the mark away.
  for (bool unsure : {true, false}) {
    auto mark = unlocked(service, [&service, unsure](const OpenProject& open, const httplib::Request& req,
                                                     httplib::Response& res) {
      auto marked = mark_unsure(service, open, req.matches[2], unsure);
      if (!marked) return answer_failure(res, marked.error());
      answer_json(res, 200, {{"unsure", *marked}});
    });
    if (unsure) server.Put(kProject + "/picks/([^/]+)/unsure", mark);
    else server.Delete(kProject + "/picks/([^/]+)/unsure", mark);
  }

  // The body is JSON `text`; an empty text removes the comment.
  server.Put(kProject + "/comments/([^/]+)", unlocked(service, [&service](const OpenProject& open,
                                                                         const httplib::Request& req,
                                                                         httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto text = required_text(*body, "text", 4 * kLongestComment + 64, Controls::kept);
    if (!text) return answer_failure(res, text.error());
    auto comment = comment_photo(service, open, req.matches[2], *text);
    if (!comment) return answer_failure(res, comment.error());
    answer_json(res, 200, {{"comment", comment_json(*comment)}});
  }));

  // A picked photo's proof as a file to keep, when the gallery offers downloads.
  server.Get(kProject + "/downloads/([^/]+)", unlocked(service, [&service](const OpenProject& open,
                                                                          const httplib::Request& req,
                                                                          httplib::Response& res) {
    auto proof = picked_proof(service, open, req.matches[2]);
    if (!proof) return answer_failure(res, proof.error());
    res.set_header("Content-Disposition", attachment_disposition(proof->file_name));
    res.set_header("Cache-Control", "private, no-store");
    res.status = 200;
    res.set_content(std::move(proof->bytes), "image/jpeg");
  }));

  server.Post(kProject + "/submit", unlocked(service, [&service](const OpenProject& open,
                                                                 const httplib::Request&, httplib::Response& res) {
    if (auto submitted = submit_picks(service, open); !submitted)
      return answer_failure(res, submitted.error());
    // The session's read does not count the photos; the answer shows them.
    auto shown = linked_project(service, open.project.slug);
    if (!shown) return answer_failure(res, shown.error());
    answer_json(res, 200, {{"project", client_project_json(*shown)}});
  }));
}

}  // namespace loupewise::proofing::http
