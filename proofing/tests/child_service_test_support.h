#pragma once
// The built loupewise-proofing executable run as a child process.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace loupewise::proofing::testing {

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

// Runs the executable with `args`, feeding `input` on standard input, and
// waits for it to end.
CommandResult run_command(const std::vector<std::string>& args, const std::string& input = "");

// `serve` on a free loopback port with `data_dir`; SIGTERM on destruction.
class ChildService {
 public:
  explicit ChildService(const std::filesystem::path& data_dir, std::vector<std::string> extra_args = {});
  ~ChildService();
  ChildService(const ChildService&) = delete;
  ChildService& operator=(const ChildService&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends a signal to the service.
  void signal(int number) const;
  // Waits for the process to end; its exit code, or nothing after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // What the service printed so far.
  std::string output() const;

 private:
  std::filesystem::path log_file_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ended_ = false;
};

}  // namespace loupewise::proofing::testing
