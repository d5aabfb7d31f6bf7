#include "tests/server_test_support.h"

#include "http/guard.h"
#include "service/accounts.h"

namespace loupewise::proofing::testing {

Settings fast_settings() {
  Settings settings;
  settings.password_cost = PasswordCost{1, 8192};
  return settings;
}

TestServer::TestServer(Settings settings, http::ServerOptions options, StoreOptions store_options)
    : now_ms_(1'700'000'000'000) {
  crypto_init();
  auto stores = open_stores(dir_.path(), store_options);
  if (!stores) throw std::runtime_error(stores.error());
  stores_ = std::move(*stores);
  service_ = std::make_unique<Service>(*stores_.records, *stores_.blobs, settings, [this] { return now_ms_.load(); });
  options.host = "127.0.0.1";
  if (!options.public_url.empty()) host_ = http::public_origin(options).substr(options.public_url.find("://") + 3);
  options.port = 0;
  if (options.threads == http::ServerOptions{}.threads) options.threads = 8;
  server_ = std::make_unique<http::ProofingServer>(*service_, options);
  auto port = server_->bind();
  if (!port) throw std::runtime_error(port.error());
  port_ = *port;
  thread_ = std::thread([this] { server_->run(); });
}

TestServer::~TestServer() {
  server_->stop();
  thread_.join();
}

httplib::Client TestServer::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(10, 0);
  if (!host_.empty()) client.set_default_headers({{"Host", host_}});
  return client;
}

std::string TestServer::signed_in_user(const std::string& email) {
  auto added = add_user(*service_, email, "correct horse");
  if (!added) throw std::runtime_error(added.error().message);
  auto answer = send("POST", "/api/desktop/session", "", json{{"email", email}, {"password", "correct horse"}});
  return body_of(answer).at("accessToken").get<std::string>();
}

httplib::Result TestServer::send(const std::string& method, const std::string& path, const std::string& token,
                                 const std::optional<json>& body, const httplib::Headers& extra) {
  auto c = client();
  httplib::Headers headers = extra;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  std::string text = body ? body->dump() : "";
  const char* type = "application/json";
  if (method == "GET") return c.Get(path, headers);
  if (method == "DELETE") return body ? c.Delete(path, headers, text, type) : c.Delete(path, headers);
  if (method == "PATCH") return c.Patch(path, headers, text, type);
  if (method == "PUT") return c.Put(path, headers, text, type);
  return c.Post(path, headers, text, type);
}

json TestServer::create_project(const std::string& token, const std::string& name, const std::string& folder_id,
                                int limit) {
  auto answer = send("POST", "/api/desktop/projects", token,
                     json{{"name", name},
                          {"selectionLimit", limit},
                          {"sourceFolderPath", "/photos/" + name},
                          {"sourceFolderId", folder_id}});
  if (!answer || answer->status != 201) throw std::runtime_error("project not created");
  return body_of(answer).at("project");
}

httplib::Result TestServer::upload(const std::string& token, const std::string& project_id, const std::string& bytes,
                                   const std::string& original_file_name) {
  httplib::MultipartFormDataItems items = {{"file", bytes, original_file_name, "image/jpeg"},
                                           {"originalFileName", original_file_name, "", ""}};
  return client().Post("/api/desktop/projects/" + project_id + "/photos",
                       {{"Authorization", "Bearer " + token}}, items);
}

std::string TestServer::new_code(const std::string& token, const json& project) {
  auto answer = send("POST", "/api/desktop/projects/" + project["id"].get<std::string>() + "/access-code", token);
  return body_of(answer).at("code").get<std::string>();
}

httplib::Result TestServer::unlock(const json& project, const std::string& code,
                                   const std::optional<std::string>& name) {
  json body{{"code", code}};
  if (name) body["name"] = *name;
  return send("POST", "/api/client/projects/" + project["slug"].get<std::string>() + "/unlock", "", body,
              {{"Origin", origin()}});
}

httplib::Result TestServer::client_send(const std::string& method, const std::string& path,
                                        const std::string& cookie, const std::optional<json>& body) {
  httplib::Headers headers{{"Origin", origin()}};
  if (!cookie.empty()) headers.emplace("Cookie", cookie);
  return send(method, path, "", body, headers);
}

std::string TestServer::client_cookie(const std::string& token, const json& project) {
  auto answer = unlock(project, new_code(token, project));
  if (!answer || answer->status != 200) throw std::runtime_error("project not unlocked");
  auto header = answer->get_header_value("Set-Cookie");
  return header.substr(0, header.find(';'));
}

std::size_t TestServer::photo_file_count() const {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path() / "photos"))
    if (entry.is_regular_file()) ++count;
  return count;
}

json body_of(const httplib::Result& result) {
  if (!result) return nullptr;
  auto body = json::parse(result->body, nullptr, false);
  return body.is_discarded() ? json(nullptr) : body;
}

}  // namespace loupewise::proofing::testing
