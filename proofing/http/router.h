#pragma once
// Routes a request by method and path pattern to its handler. Requests and
// answers are plain data (cpp-httplib's structs, filled by the server).
#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace loupewise::proofing::http {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class Router {
 public:
  // Each adds a handler for a method and a pattern that must match the whole
  // path; its groups are in the request's `matches`.
  Router& Get(const std::string& pattern, Handler handler);
  Router& Post(const std::string& pattern, Handler handler);
  Router& Put(const std::string& pattern, Handler handler);
  Router& Patch(const std::string& pattern, Handler handler);
  Router& Delete(const std::string& pattern, Handler handler);

  // Runs the first handler added for the request's method (HEAD runs GET's)
  // whose pattern matches its path; false when there is none.
  bool dispatch(httplib::Request& req, httplib::Response& res) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  Router& add(std::string method, const std::string& pattern, Handler handler);

  std::vector<Route> routes_;
};

}  // namespace loupewise::proofing::http
