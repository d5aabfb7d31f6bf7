#pragma once
// A loupewise-headless child process driven over its JSON lines, for
// benchmarks that measure commands the way the shell runs them.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace loupewise::bench {

using Json = nlohmann::ordered_json;  // the same type as loupewise::Json

class HeadlessProcess {
 public:
  // Starts `binary --data-dir data_dir`; its log lines are discarded.
  HeadlessProcess(const std::filesystem::path& binary, const std::filesystem::path& data_dir);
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
  // Sends one request without waiting; the answer is read by next_line.
  void send(const std::string& cmd, const Json& args);
  // The next line the child writes (an answer or an event).
  std::string next_line() { return read_line(); }

  long events_seen = 0;

 private:
  void write_line(const std::string& line);
  std::string read_line();

  pid_t pid_ = -1;
  std::FILE* to_child_ = nullptr;
  std::FILE* from_child_ = nullptr;
  long next_id_ = 1;
};

}  // namespace loupewise::bench
