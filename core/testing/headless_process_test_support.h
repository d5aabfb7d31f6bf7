#pragma once
// The headless program run as a child on a data folder, for tests that
// drive the real back end through its JSON lines: requests and their
// answers, folder-picker answers, the events it sends, a clean end or a kill.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"
#include "testing/child_process_test_support.h"

namespace loupewise::testing {

class HeadlessProcess {
 public:
  // Starts `program` (the headless executable) on `data_dir`, with
  // `extra_args` after the data folder.
  HeadlessProcess(const std::string& program, const std::filesystem::path& data_dir,
                  std::vector<std::string> extra_args = {});

  // Sends a request and waits for its answer: {"id", "ok"} or {"id", "error"};
  // {"error": "no answer"} when the program ends or a minute passes.
  Json request(const std::string& cmd, const Json& args = Json::object());
  // Queues the folder picker's next answer.
  void pick(const std::filesystem::path& dir);
  // Reads until `event` arrives (or has arrived); false when it does not.
  bool wait_for(const std::string& event);
  // Closes the input and waits for the program's end; its exit status.
  int finish();
  // Ends the program with SIGKILL.
  void kill();

  // Every event read so far, in order.
  std::vector<Json> events;

 private:
  std::optional<Json> next();
  ChildProcess child_;
  int next_id_ = 0;
};

}  // namespace loupewise::testing
