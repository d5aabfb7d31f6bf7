#include "http/mhd_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace loupewise::proofing::http {
namespace {

struct HeadReading {
  httplib::Request& req;
  HeadSize& size;
};

MHD_Result add_header(void* cls, MHD_ValueKind, const char* key, std::size_t key_size, const char* value,
                      std::size_t value_size) {
  auto& reading = *static_cast<HeadReading*>(cls);
  reading.req.headers.emplace(std::string(key, key_size), value ? std::string(value, value_size) : std::string());
  reading.size.header_bytes += key_size + value_size + 4;
  return MHD_YES;
}

MHD_Result add_param(void* cls, MHD_ValueKind, const char* key, std::size_t key_size, const char* value,
                     std::size_t value_size) {
  auto& reading = *static_cast<HeadReading*>(cls);
  reading.req.params.emplace(std::string(key, key_size), value ? std::string(value, value_size) : std::string());
  reading.size.target_bytes += key_size + value_size + 2;
  return MHD_YES;
}

void read_peer(MHD_Connection* connection, httplib::Request& req) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return;
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    req.remote_port = ntohs(v4->sin_port);
  } else if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    req.remote_port = ntohs(v6->sin6_port);
  }
  req.remote_addr = text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void free_body(void* body) { delete static_cast<std::string*>(body); }

}  // namespace

httplib::Request read_head(MHD_Connection* connection, const char* method, const char* url, HeadSize& size) {
  httplib::Request req;
  req.method = method;
  req.path = url;
  req.target = url;
  size.target_bytes = req.path.size();
  HeadReading reading{req, size};
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &add_header, &reading);
  MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, &add_param, &reading);
  read_peer(connection, req);
  return req;
}

FormReader::~FormReader() {
  if (processor_) MHD_destroy_post_processor(processor_);
}

bool FormReader::start(MHD_Connection* connection, httplib::Request& req) {
  req_ = &req;
  current_ = req.files.end();
  processor_ = MHD_create_post_processor(connection, 64 * 1024, &FormReader::part, this);
  return processor_ != nullptr;
}

bool FormReader::feed(const char* data, std::size_t size) {
  if (valid_ && MHD_post_process(processor_, data, size) != MHD_YES) valid_ = false;
  return valid_;
}

bool FormReader::finish() {
  if (!processor_) return false;
  bool ended = MHD_destroy_post_processor(processor_) == MHD_YES;
  processor_ = nullptr;
  return valid_ && ended;
}

MHD_Result FormReader::part(void* cls, MHD_ValueKind, const char* key, const char* filename,
                            const char* content_type, const char*, const char* data, std::uint64_t offset,
                            std::size_t size) {
  auto& reader = *static_cast<FormReader*>(cls);
  auto& files = reader.req_->files;
  if (offset == 0 || reader.current_ == files.end()) {
    httplib::MultipartFormData field{key ? key : "", "", filename ? filename : "", content_type ? content_type : ""};
    reader.current_ = files.emplace(field.name, std::move(field));
  }
  reader.current_->second.content.append(data, size);
  return MHD_YES;
}

MHD_Response* to_response(httplib::Response& res, bool close) {
  auto* body = new std::string(std::move(res.body));
  auto* response = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(), &free_body, body);
  for (const auto& [name, value] : res.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  return response;
}

std::size_t unescape_without_nul(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    int high = in[0] == '%' ? hex_value(in[1]) : -1;
    int low = high >= 0 ? hex_value(in[2]) : -1;
    if (low >= 0 && (high | low) != 0) {
      *out++ = static_cast<char>(high * 16 + low);
      in += 2;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
  return static_cast<std::size_t>(out - text);
}

}  // namespace loupewise::proofing::http
