#include "testing/child_process_test_support.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace loupewise::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0) return;
  if (pipe(from_child) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    ::close(to_child[0]);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::close(from_child[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) wait();
}

void ChildProcess::write_line(const std::string& line) {
  std::string data = line + "\n";
  std::size_t done = 0;
  while (in_ >= 0 && done < data.size()) {
    ssize_t put = ::write(in_, data.data() + done, data.size() - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (auto nl = pending_.find('\n'); nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buf[4096];
    ssize_t got = ::read(out_, buf, sizeof buf);
    if (got <= 0) {
      ::close(out_);
      out_ = -1;
      return std::nullopt;
    }
    pending_.append(buf, static_cast<std::size_t>(got));
  }
}

std::string ChildProcess::read_rest(std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (out_ >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[65536];
    ssize_t got = ::read(out_, buf, sizeof buf);
    if (got <= 0) {
      ::close(out_);
      out_ = -1;
      break;
    }
    pending_.append(buf, static_cast<std::size_t>(got));
  }
  return std::exchange(pending_, {});
}

void ChildProcess::close_input() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

int ChildProcess::wait() {
  close_input();
  while (read_line(std::chrono::seconds(30))) {
  }
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  pid_ = -1;
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  return status;
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  close_input();
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  pending_.clear();
}

std::optional<std::string> run_and_capture(const std::vector<std::string>& argv) {
  ChildProcess child(argv);
  if (!child.started()) return std::nullopt;
  child.close_input();
  std::string out = child.read_rest(std::chrono::seconds(120));
  int status = child.wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace loupewise::testing
