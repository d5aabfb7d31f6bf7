#include "tests/pg_cluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include <libpq-fe.h>

namespace loupewise::proofing::testing {
namespace {

namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The folder holding initdb and pg_ctl, or empty.
std::string find_bin_dir() {
  if (auto on_path = output_of("command -v initdb 2>/dev/null"); !on_path.empty())
    if (fs::exists(fs::path(on_path).parent_path() / "pg_ctl")) return fs::path(on_path).parent_path().string();
  if (auto configured = output_of("pg_config --bindir 2>/dev/null");
      !configured.empty() && fs::exists(fs::path(configured) / "initdb"))
    return configured;
  std::error_code ec;
  std::string newest;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "initdb") && entry.path().string() > newest) newest = entry.path().string();
  return newest.empty() ? "" : newest + "/bin";
}

std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

std::unique_ptr<PgCluster>& the_cluster() {
  static std::unique_ptr<PgCluster> cluster;
  return cluster;
}

}  // namespace

PgCluster* PgCluster::shared(std::string* why, ClusterOptions options) {
  static std::mutex mutex;
  static std::string failure;
  std::lock_guard lock(mutex);
  if (!the_cluster() && failure.empty()) {
    std::unique_ptr<PgCluster> cluster(new PgCluster());
    if (cluster->start(&failure, options)) the_cluster() = std::move(cluster);
  }
  if (!the_cluster() && why) *why = failure;
  return the_cluster().get();
}

bool PgCluster::start(std::string* why, const ClusterOptions& options) {
  bin_dir_ = find_bin_dir();
  if (bin_dir_.empty()) {
    *why = "PostgreSQL is not installed (no initdb found); scripts/deps installs it";
    return false;
  }
  char pattern[] = "/tmp/loupewise-pg-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) {
    *why = "cannot make a temporary folder";
    return false;
  }
  root_ = made;
  data_dir_ = root_ + "/data";
  log_file_ = root_ + "/server.log";
  // PostgreSQL refuses to run as root.
  as_nobody_ = ::geteuid() == 0;
  if (as_nobody_) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::chown(root_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      *why = "cannot hand the cluster's folder to the user nobody";
      return false;
    }
  }
  port_ = free_port();
  const std::string as = as_nobody_ ? "runuser -u nobody -- " : "";
  const std::string init = as + shell_quoted(bin_dir_ + "/initdb") + " -D " + shell_quoted(data_dir_) +
                           " -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >" + shell_quoted(root_ + "/initdb.log") +
                           " 2>&1";
  if (std::system(init.c_str()) != 0) {
    *why = "initdb failed: " + output_of("cat " + shell_quoted(root_ + "/initdb.log"));
    return false;
  }
  std::string settings = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                         " -c unix_socket_directories=" + root_ +
                         " -c max_connections=" + std::to_string(options.max_connections);
  if (!options.durable) settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  const std::string start = as + shell_quoted(bin_dir_ + "/pg_ctl") + " -D " + shell_quoted(data_dir_) + " -l " +
                            shell_quoted(log_file_) + " -w -t 60 -o " + shell_quoted(settings) + " start >/dev/null 2>&1";
  if (std::system(start.c_str()) != 0) {
    *why = "the PostgreSQL server did not start: " + output_of("tail -5 " + shell_quoted(log_file_));
    return false;
  }
  running_ = true;
  // Should this process end without its destructors (killed, timed out), a
  // watcher stops the cluster and removes its folder once the process is gone.
  auto dq = [](const std::string& text) { return "\"" + text + "\""; };  // inside the single quotes below
  const std::string stop = as + dq(bin_dir_ + "/pg_ctl") + " -D " + dq(data_dir_) + " -m immediate stop; rm -rf " + dq(root_);
  const std::string watch = "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " + stop;
  (void)std::system(("nohup sh -c " + shell_quoted(watch) + " >/dev/null 2>&1 &").c_str());
  return true;
}

std::string PgCluster::admin_url() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PgCluster::new_database() {
  const std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb(admin_url().c_str());
  // The name is made here from digits, not taken from input.
  PQclear(PQexec(conn, ("CREATE DATABASE " + name + " TEMPLATE template0").c_str()));
  PQfinish(conn);
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

bool PgCluster::restart() {
  const std::string as = as_nobody_ ? "runuser -u nobody -- " : "";
  return std::system((as + shell_quoted(bin_dir_ + "/pg_ctl") + " -D " + shell_quoted(data_dir_) + " -w -m fast restart >/dev/null 2>&1").c_str()) == 0;
}

PgCluster::~PgCluster() {
  if (running_) {
    const std::string as = as_nobody_ ? "runuser -u nobody -- " : "";
    (void)std::system((as + shell_quoted(bin_dir_ + "/pg_ctl") + " -D " + shell_quoted(data_dir_) + " -m immediate stop >/dev/null 2>&1").c_str());
  }
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace loupewise::proofing::testing
