#pragma once
// Between libmicrohttpd's connections and the plain request and answer
// structs the routes use.
#include <httplib.h>
#include <microhttpd.h>

#include <cstddef>

namespace loupewise::proofing::http {

// What a request's head took, for the limits.
struct HeadSize {
  std::size_t header_bytes = 0;  // names, values and ": " and CRLF each
  std::size_t target_bytes = 0;  // path and query
};

// The request's head: method, decoded path and query, headers, peer.
httplib::Request read_head(MHD_Connection* connection, const char* method, const char* url, HeadSize& size);

// A multipart/form-data body read into a request's `files` as it arrives.
class FormReader {
 public:
  FormReader() = default;
  ~FormReader();
  FormReader(const FormReader&) = delete;
  FormReader& operator=(const FormReader&) = delete;

  // Starts reading the body of `connection` into `req`, which must outlive
  // the reader; false when the head names no boundary.
  bool start(MHD_Connection* connection, httplib::Request& req);
  // Reads the next bytes of the body; false once it is malformed.
  bool feed(const char* data, std::size_t size);
  // Ends the body; false when it was malformed or cut short.
  bool finish();

 private:
  static MHD_Result part(void* cls, MHD_ValueKind, const char* key, const char* filename, const char* content_type,
                         const char*, const char* data, std::uint64_t offset, std::size_t size);

  MHD_PostProcessor* processor_ = nullptr;
  httplib::Request* req_ = nullptr;
  httplib::MultipartFormDataMap::iterator current_;
  bool valid_ = true;
};

// The answer as a libmicrohttpd response (its body moved in); with `close`
// the connection ends after it.
MHD_Response* to_response(httplib::Response& res, bool close);

// Decodes %XX escapes in place but keeps %00, so a decoded path or query
// value never holds a NUL byte; answers the new length.
std::size_t unescape_without_nul(char* text);

}  // namespace loupewise::proofing::http
