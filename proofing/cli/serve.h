#pragma once
#include <filesystem>
#include <string>

#include "cli/data_dir.h"
#include "http/server.h"

namespace loupewise::proofing {

struct ServeOptions {
  std::filesystem::path data_dir;
  StoreOptions stores;
  http::ServerOptions server;
  Settings settings;
  std::filesystem::path port_file;  // when set, the bound port is written there
};

// Opens the data folder and serves until SIGTERM or SIGINT: then it stops
// accepting, lets requests in flight finish and closes the database.
// Answers the process exit code.
int serve(const ServeOptions& options);

}  // namespace loupewise::proofing
