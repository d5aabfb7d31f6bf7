#pragma once
// A throw-away PostgreSQL cluster for tests and benchmarks: initdb and
// pg_ctl from the installed PostgreSQL (found on PATH, by pg_config or under
// /usr/lib/postgresql), a temporary folder, 127.0.0.1 at a free port, run as
// `nobody` when this process is root. It stops when the process exits.
#include <string>

namespace loupewise::proofing::testing {

struct ClusterOptions {
  bool durable = false;  // false: fsync off, for fast tests; true: PostgreSQL's defaults
  int max_connections = 200;
};

class PgCluster {
 public:
  // The process's cluster, started on first use with `options`; nullptr
  // when PostgreSQL is missing or will not start, with the reason in `why`.
  static PgCluster* shared(std::string* why, ClusterOptions options = {});

  // Creates a new empty database; answers its postgresql:// URL.
  std::string new_database();
  // The URL of the cluster's `postgres` database.
  std::string admin_url() const;
  // Restarts the server on its port: every connection made before breaks.
  bool restart();

  ~PgCluster();

 private:
  PgCluster() = default;
  bool start(std::string* why, const ClusterOptions& options);

  std::string bin_dir_, root_, data_dir_, log_file_;
  int port_ = 0;
  int databases_ = 0;
  bool as_nobody_ = false;
  bool running_ = false;
};

// A loopback TCP port nothing listens on at the moment of asking.
int free_port();

}  // namespace loupewise::proofing::testing
