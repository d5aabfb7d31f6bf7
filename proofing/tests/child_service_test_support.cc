/*
 * Runs the service executable as a child process for tests, either to completion or as a server in
 * the background. Both ways go through spawn, which sends the child's output to a temporary log,
 * and through wait_for, which polls for its end. A ChildService learns its port from a file the
 * child writes, and ended_ records whether the process has been collected, so the destructor knows
 * if there is still something to stop.
 */
#include "tests/child_service_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/ids.h"

namespace loupewise::proofing::testing {
namespace {

// Starts the executable with stdin from `input_fd` and output to `log`.
pid_t spawn(const std::vector<std::string>& args, int input_fd, const std::filesystem::path& log) {
  pid_t pid = fork();
  // The parent leaves here; what follows runs in the child, up to execv.
  if (pid != 0) return pid;
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(input_fd, STDIN_FILENO);
  // Both streams share one open file and so one write position, which keeps them from overwriting
  // each other.
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  std::vector<char*> argv;
  std::string bin = LOUPEWISE_PROOFING_BIN;
  argv.push_back(bin.data());
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
  // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from the
  // test process; 127 is the shell's code for a command that cannot be run.
  _exit(127);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<int> wait_for(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child still runs. Death by signal follows the shell's
    // convention, so SIGKILL (9) becomes 137.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::filesystem::path temp_name(const char* what) {
  return std::filesystem::temp_directory_path() / ("loupewise-proofing-" + std::string(what) + "-" + new_uuid_v4());
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& args, const std::string& input) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  auto log = temp_name("command.log");
  pid_t pid = spawn(args, pipe_fds[0], log);
  ::close(pipe_fds[0]);
  (void)!::write(pipe_fds[1], input.data(), input.size());
  ::close(pipe_fds[1]);
  auto code = wait_for(pid, std::chrono::seconds(30));
  // The comma keeps both calls under the if: the kill, then the waitpid that collects the process
  // so no zombie stays behind.
  if (!code) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  CommandResult result{code.value_or(-1), read_file(log)};
  std::filesystem::remove(log);
  return result;
}

ChildService::ChildService(const std::filesystem::path& data_dir, std::vector<std::string> extra_args)
    : log_file_(temp_name("serve.log")) {
  auto port_file = temp_name("port");
  // Port 0 lets the system choose a free port, so tests running side by side do not collide.
  std::vector<std::string> args = {"serve", "--data-dir", data_dir.string(), "--listen", "127.0.0.1:0",
                                   "--port-file", port_file.string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  int null_input = ::open("/dev/null", O_RDONLY);
  pid_ = spawn(args, null_input, log_file_);
  ::close(null_input);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    auto text = read_file(port_file);
    // The newline marks a complete number. Without this check a half-written "80" of "8080" would
    // be taken as the port.
    if (text.ends_with('\n')) {
      port_ = std::stoi(text);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::filesystem::remove(port_file);
  if (port_ == 0) throw std::runtime_error("the service did not start: " + output());
}

ChildService::~ChildService() {
  // Once the process is collected its pid may belong to another one, so no signal may be sent
  // then.
  if (!ended_) {
    signal(SIGTERM);
    if (!wait(std::chrono::seconds(15))) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove(log_file_);
}

void ChildService::signal(int number) const { kill(pid_, number); }

std::optional<int> ChildService::wait(std::chrono::milliseconds timeout) {
  auto code = wait_for(pid_, timeout);
  // Set only when the process was really collected; after a timeout the destructor still has to
  // stop it.
  if (code) ended_ = true;
  return code;
}

std::string ChildService::output() const { return read_file(log_file_); }

}  // namespace loupewise::proofing::testing
