#include "http/answer.h"
#include "http/routes.h"
#include "service/media_access.h"

namespace loupewise::proofing::http {

void add_media_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;

  server.Get(R"(/media/([0-9a-f]{32})\.jpg)", [&service](const httplib::Request& req, httplib::Response& res) {
    auto media = viewable_media(service, req.matches[1], req.get_param_value("access"), bearer_token(req));
    if (!media) return answer_failure(res, media.error());
    std::string etag = "\"" + media->etag + "\"";
    // The key changes with the bytes; only the viewer's browser keeps them, for an hour.
    res.set_header("Cache-Control", "private, max-age=3600");
    res.set_header("ETag", etag);
    if (req.get_header_value("If-None-Match") == etag) {
      res.status = 304;
      return;
    }
    res.status = 200;
    res.set_content(std::move(media->bytes), "image/jpeg");
  });
}

}  // namespace loupewise::proofing::http
