#pragma once
// A real proofing server for tests: SQLite and photo files in a temporary
// folder (or the stores `StoreOptions` name), listening on a free loopback
// port, with a clock the test moves.
// It stops when the object goes away.
#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "cli/data_dir.h"
#include "http/server.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::proofing::testing {

using nlohmann::json;

// Settings with cheap password hashing, so tests stay fast.
Settings fast_settings();

class TestServer {
 public:
  explicit TestServer(Settings settings = fast_settings(), http::ServerOptions options = {},
                      StoreOptions stores = {});
  ~TestServer();

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client client() const;
  Service& service() { return *service_; }
  Stores& stores() { return stores_; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }

  // Moves the service's clock forward.
  void advance_ms(std::int64_t ms) { now_ms_ += ms; }

  // Adds a user (password "correct horse") and answers a fresh access token.
  std::string signed_in_user(const std::string& email);

  // Sends a JSON request with an optional bearer token.
  httplib::Result send(const std::string& method, const std::string& path, const std::string& token = "",
                       const std::optional<json>& body = std::nullopt, const httplib::Headers& extra = {});

  // Creates a project of the token's user and answers its JSON.
  json create_project(const std::string& token, const std::string& name = "Wedding",
                      const std::string& folder_id = "folder-1", int limit = 3);

  // Uploads one photo as the desktop app does; answers the raw result.
  httplib::Result upload(const std::string& token, const std::string& project_id, const std::string& bytes,
                         const std::string& original_file_name);

  // Gives the project a new access code through the desktop API; answers it.
  std::string new_code(const std::string& token, const json& project);

  // Unlocks the project on the client API with `code`; answers the result.
  httplib::Result unlock(const json& project, const std::string& code,
                         const std::optional<std::string>& name = std::nullopt);

  // A client request from the service's own origin with `cookie` ("name=value").
  httplib::Result client_send(const std::string& method, const std::string& path, const std::string& cookie,
                              const std::optional<json>& body = std::nullopt);

  // Renews the code and unlocks; answers the session cookie as "name=value".
  std::string client_cookie(const std::string& token, const json& project);

  // Number of photo files in the data folder.
  std::size_t photo_file_count() const;

 private:
  ::loupewise::testing::TempDir dir_;
  std::atomic<std::int64_t> now_ms_;
  Stores stores_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<http::ProofingServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::string host_;  // the Host requests name: the public URL's, else the loopback address
};

// The body of an answer as JSON (null when it is not JSON).
json body_of(const httplib::Result& result);

}  // namespace loupewise::proofing::testing
