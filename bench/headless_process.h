#pragma once
// A loupewise-headless child process driven over its JSON lines, for
// benchmarks that measure commands the way the shell runs them.
#include <sys/types.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loupewise::bench {

using Json = nlohmann::ordered_json;  // the same type as loupewise::Json

class HeadlessProcess {
 public:
  // Starts `binary --data-dir data_dir` followed by `extra`; its log lines are discarded.
  HeadlessProcess(const std::filesystem::path& binary, const std::filesystem::path& data_dir,
                  const std::vector<std::string>& extra = {});
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;
  // Closes its input and waits for it to end.
  ~HeadlessProcess();

  // Queues the answer of the next folder picker.
  void queue_pick(const std::string& path);
  // Sends one request and reads lines until its answer arrives; events on
  // the way are counted in events_seen. Returns the answer line's "ok" value
  // and aborts the benchmark on an error answer.
  Json request(const std::string& cmd, const Json& args);
  // Like request, but returns the raw answer line without parsing it.
  std::string request_raw(const std::string& cmd, const Json& args);
  // Sends one request without waiting and returns its id; the answer is
  // read by next_line.
  long send(const std::string& cmd, const Json& args);
  // The next line the child writes (an answer or an event).
  std::string next_line() { return read_line(); }

  // The child's process id.
  pid_t pid() const { return pid_; }

  long events_seen = 0;
  // Called with each event line read on the way to an answer, when set.
  std::function<void(const std::string& line)> on_event;

 private:
  void write_line(const std::string& line);
  std::string read_line();
  void drain();

  pid_t pid_ = -1;
  std::FILE* to_child_ = nullptr;
  std::FILE* from_child_ = nullptr;
  long next_id_ = 1;
  // The child's lines are read as soon as it writes them, on a thread of
  // their own: a child whose output pipe fills while the benchmark is busy
  // elsewhere would stop in the middle of its work.
  std::mutex lines_mutex_;
  std::condition_variable lines_ready_;
  std::deque<std::string> lines_;
  bool closed_ = false;
  std::thread reader_;
};

}  // namespace loupewise::bench
