#include "testing/headless_process_test_support.h"

#include <chrono>

namespace loupewise::testing {

namespace {

std::vector<std::string> command_line(const std::string& program, const std::filesystem::path& data_dir,
                                      std::vector<std::string> extra_args) {
  std::vector<std::string> argv{program, "--data-dir", data_dir.string()};
  argv.insert(argv.end(), std::make_move_iterator(extra_args.begin()), std::make_move_iterator(extra_args.end()));
  return argv;
}

}  // namespace

HeadlessProcess::HeadlessProcess(const std::string& program, const std::filesystem::path& data_dir,
                                 std::vector<std::string> extra_args)
    : child_(command_line(program, data_dir, std::move(extra_args))) {}

Json HeadlessProcess::request(const std::string& cmd, const Json& args) {
  Json line{{"id", ++next_id_}, {"cmd", cmd}, {"args", args}};
  child_.write_line(line.dump());
  while (auto got = next()) {
    if (got->contains("id") && (*got)["id"] == next_id_) return *got;
  }
  return Json{{"error", "no answer"}};
}

void HeadlessProcess::pick(const std::filesystem::path& dir) { child_.write_line(Json{{"pick", dir.string()}}.dump()); }

bool HeadlessProcess::wait_for(const std::string& event) {
  for (const auto& e : events)
    if (e["event"] == event) return true;
  while (auto got = next())
    if ((*got)["event"] == event) return true;
  return false;
}

int HeadlessProcess::finish() { return child_.wait(); }

void HeadlessProcess::kill() { child_.kill(); }

std::optional<Json> HeadlessProcess::next() {
  auto line = child_.read_line(std::chrono::seconds(60));
  if (!line) return std::nullopt;
  Json parsed = Json::parse(*line, nullptr, false);
  if (parsed.contains("event")) events.push_back(parsed);
  return parsed;
}

}  // namespace loupewise::testing
