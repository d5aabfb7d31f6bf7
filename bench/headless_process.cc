#include "headless_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace loupewise::bench {

HeadlessProcess::HeadlessProcess(const std::filesystem::path& binary, const std::filesystem::path& data_dir,
                                 const std::vector<std::string>& extra) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> args{binary.string(), "--data-dir", data_dir.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string& bin = args.front();
  int rc = ::posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + bin);
  to_child_ = ::fdopen(in[1], "w");
  from_child_ = ::fdopen(out[0], "r");
  reader_ = std::thread([this] { drain(); });
}

HeadlessProcess::~HeadlessProcess() {
  if (to_child_) std::fclose(to_child_);
  // The child ends once its input closes, which ends its output and the
  // reader with it.
  if (reader_.joinable()) reader_.join();
  if (from_child_) std::fclose(from_child_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

void HeadlessProcess::drain() {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (ssize_t n; (n = ::getline(&buffer, &capacity, from_child_)) >= 0;) {
    std::string line(buffer, static_cast<std::size_t>(n));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::lock_guard lock(lines_mutex_);
    lines_.push_back(std::move(line));
    lines_ready_.notify_one();
  }
  std::free(buffer);
  std::lock_guard lock(lines_mutex_);
  closed_ = true;
  lines_ready_.notify_one();
}

void HeadlessProcess::write_line(const std::string& line) {
  std::fputs(line.c_str(), to_child_);
  std::fputc('\n', to_child_);
  std::fflush(to_child_);
}

std::string HeadlessProcess::read_line() {
  std::unique_lock lock(lines_mutex_);
  lines_ready_.wait(lock, [this] { return closed_ || !lines_.empty(); });
  if (lines_.empty()) throw std::runtime_error("loupewise-headless closed its output");
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void HeadlessProcess::queue_pick(const std::string& path) { write_line(Json{{"pick", path}}.dump()); }

long HeadlessProcess::send(const std::string& cmd, const Json& args) {
  const long id = next_id_++;
  write_line(Json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
  return id;
}

std::string HeadlessProcess::request_raw(const std::string& cmd, const Json& args) {
  const long id = next_id_++;
  write_line(Json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
  const std::string answer_prefix = "{\"id\":" + std::to_string(id) + ",";
  for (;;) {
    std::string line = read_line();
    if (line.starts_with(answer_prefix)) return line;
    ++events_seen;
    if (on_event) on_event(line);
  }
}

Json HeadlessProcess::request(const std::string& cmd, const Json& args) {
  Json answer = Json::parse(request_raw(cmd, args));
  if (!answer.contains("ok")) throw std::runtime_error(cmd + " failed: " + answer.dump());
  return answer["ok"];
}

}  // namespace loupewise::bench
