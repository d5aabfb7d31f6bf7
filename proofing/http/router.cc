#include "http/router.h"

namespace loupewise::proofing::http {

Router& Router::Get(const std::string& pattern, Handler handler) { return add("GET", pattern, std::move(handler)); }
Router& Router::Post(const std::string& pattern, Handler handler) { return add("POST", pattern, std::move(handler)); }
Router& Router::Put(const std::string& pattern, Handler handler) { return add("PUT", pattern, std::move(handler)); }
Router& Router::Patch(const std::string& pattern, Handler handler) {
  return add("PATCH", pattern, std::move(handler));
}
Router& Router::Delete(const std::string& pattern, Handler handler) {
  return add("DELETE", pattern, std::move(handler));
}

Router& Router::add(std::string method, const std::string& pattern, Handler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
  return *this;
}

bool Router::dispatch(httplib::Request& req, httplib::Response& res) const {
  std::string_view method = req.method == "HEAD" ? std::string_view("GET") : std::string_view(req.method);
  for (const auto& route : routes_) {
    if (route.method != method || !std::regex_match(req.path, req.matches, route.pattern)) continue;
    route.handler(req, res);
    return true;
  }
  return false;
}

}  // namespace loupewise::proofing::http
