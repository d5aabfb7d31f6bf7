#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "cli/data_dir.h"
#include "http/server.h"
#include "service/mail_sender.h"

namespace loupewise::proofing {

struct ServeOptions {
  std::filesystem::path data_dir;
  StoreOptions stores;
  http::ServerOptions server;
  Settings settings;
  std::filesystem::path port_file;  // when set, the bound port is written there
  std::optional<SmtpSettings> smtp;  // when set, photographers are told of submissions by mail
};

// Opens the data folder and serves until SIGTERM or SIGINT: then it stops
// accepting, lets requests in flight finish and closes the database.
// Answers the process exit code.
int serve(const ServeOptions& options);

}  // namespace loupewise::proofing
