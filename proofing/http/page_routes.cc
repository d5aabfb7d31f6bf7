#include <unordered_map>

#include "http/answer.h"
#include "http/page_files.h"
#include "http/routes.h"
#include "service/client_access.h"

namespace loupewise::proofing::http {
namespace {

// Only the page's own files: no inline script or style, no other origin.
constexpr std::string_view kPagePolicy =
    "default-src 'self'; img-src 'self'; style-src 'self'; script-src 'self'; font-src 'self'; "
    "connect-src 'self'; object-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

constexpr std::string_view kIndexPath = "/page/index.html";

// The page's HTML with the document language of the address.
std::string page_html(std::string_view index, std::string_view language) {
  std::string html(index);
  constexpr std::string_view kEnglish = "<html lang=\"en\">";
  if (language == "zh")
    if (auto at = html.find(kEnglish); at != std::string::npos) html.replace(at, kEnglish.size(), "<html lang=\"zh-Hans\">");
  return html;
}

}  // namespace

void add_page_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;
  std::unordered_map<std::string_view, const PageFile*> assets;
  std::string_view index;
  for (const auto& file : page_files()) {
    if (file.path == kIndexPath) index = file.bytes;
    else assets.emplace(file.path, &file);
  }

  // The same page for every slug; it asks the client API what to show. An
  // unknown slug, and any other address under a language's select/ (a link cut
  // short or run into more text), answers 404 and the page says the gallery
  // does not exist. A link may end in a slash.
  server.Get(R"(/(en|zh)/select(?:/(.*))?)", [&service, index](const httplib::Request& req, httplib::Response& res) {
    std::string slug = req.matches[2];
    if (slug.ends_with('/')) slug.pop_back();
    auto project = linked_project(service, slug);
    if (!project && project.error().fault != Fault::not_found) return answer_failure(res, project.error());
    res.set_header("Content-Security-Policy", std::string(kPagePolicy));
    res.set_header("Cache-Control", "no-cache");
    res.status = project ? 200 : 404;
    res.set_content(page_html(index, req.matches[1].str()), "text/html; charset=utf-8");
  });

  // Asset names carry a hash of their content, so they never go stale.
  server.Get(R"(/page/assets/[^/]+)", [assets = std::move(assets)](const httplib::Request& req, httplib::Response& res) {
    auto found = assets.find(req.path);
    if (found == assets.end()) return answer_json(res, 404, {{"error", "Not found"}});
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.status = 200;
    res.set_content(std::string(found->second->bytes), std::string(found->second->content_type));
  });
}

}  // namespace loupewise::proofing::http
