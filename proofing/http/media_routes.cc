#include "http/answer.h"
#include "http/routes.h"
#include "service/photos.h"

namespace loupewise::proofing::http {

void add_media_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;

  server.Get(R"(/media/([0-9a-f]{32})\.jpg)", [&service](const httplib::Request& req, httplib::Response& res) {
    auto media = photo_media(service, req.matches[1]);
    if (!media) return answer_failure(res, media.error());
    std::string etag = "\"" + media->etag + "\"";
    // The key changes with the bytes, so an answer never goes stale.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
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
