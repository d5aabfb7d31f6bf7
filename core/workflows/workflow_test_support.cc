#include "workflows/workflow_test_support.h"

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "app/logging.h"
#include "catalog/db_state.h"

namespace loupewise::testing {

void WorkflowTest::SetUp() {
  log::init(nullptr, [this](std::string_view line) { log_lines_.emplace_back(line); });
  host_ = std::make_unique<FakeHost>(tmp_.path() / "appdata");
  auto core = start_core(*host_);
  ASSERT_TRUE(core) << core.error();
  core_ = std::move(*core);
}

void WorkflowTest::TearDown() { log::init(stderr); }

Outcome WorkflowTest::invoke(std::string_view command, const Json& args) {
  return core_.dispatcher->invoke(command, args);
}

Outcome WorkflowTest::invoke_with_catalogue_locked(std::string_view command, const Json& args) {
  auto guard = core_.db->lock();
  auto answer = std::async(std::launch::async, [&] { return invoke(command, args); });
  if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << command << " waited for the catalogue lock";
    { auto released = std::move(guard); }
  }
  return answer.get();
}

std::filesystem::path WorkflowTest::dir(const std::string& relative) {
  auto path = tmp_.path() / "files" / relative;
  std::filesystem::create_directories(path);
  return path;
}

void WorkflowTest::write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string WorkflowTest::read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WorkflowTest::logged(std::string_view text) const {
  for (const auto& line : log_lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace loupewise::testing
