#include "http/answer.h"
#include "http/routes.h"
#include "service/photos.h"

namespace loupewise::proofing::http {
namespace {

// The page for clients until the real one is built: it names the service and
// says the picking page is coming; it reflects nothing from the request.
std::optional<std::string> placeholder_page(std::string_view language, std::string_view) {
  bool zh = language == "zh";
  std::string title = zh ? "Loupewise 选片" : "Loupewise proofing";
  std::string text = zh ? "选片页面即将上线。" : "The picking page is on its way.";
  return "<!doctype html><html lang=\"" + std::string(zh ? "zh" : "en") +
         "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><title>" + title +
         "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>";
}

constexpr std::string_view kPagePolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

}  // namespace

void add_media_routes(httplib::Server& server, const RouteContext& context) {
  Service& service = context.service;
  PageSource pages = context.options.pages ? context.options.pages : PageSource(placeholder_page);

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

  server.Get(R"(/(en|zh)/select/([^/]+))", [pages](const httplib::Request& req, httplib::Response& res) {
    auto html = pages(req.matches[1].str(), req.matches[2].str());
    if (!html) return answer_json(res, 404, {{"error", "Not found"}});
    res.set_header("Content-Security-Policy", std::string(kPagePolicy));
    res.set_header("Cache-Control", "no-cache");
    res.status = 200;
    res.set_content(*html, "text/html; charset=utf-8");
  });
}

}  // namespace loupewise::proofing::http
