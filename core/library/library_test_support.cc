/*
 * Runs library commands against a real core in a temporary folder, so that tests see what a caller
 * of the dispatcher would see. The constructor starts the core on the recording host and turns the
 * log into a list of lines. Commands go through invoke; ok and error add the expected outcome, and
 * the folder helpers are built on ok. exec and scalar bypass the commands and take the catalogue
 * lock themselves, so a test must not call them while it holds that lock.
 */
#include "library/library_test_support.h"

#include <fstream>

#include "app/logging.h"
#include "catalog/db_state.h"

namespace loupewise::testing {

namespace fs = std::filesystem;

// The base class goes first, so the hook already finds the event among the recorded ones. The hook
// runs inside the emitting call, which goes on only when it returns.
void HookedHost::emit(const std::string& event, const Json& payload) {
  FakeHost::emit(event, payload);
  if (on_event) on_event(event, payload);
}

// tmp_ is declared before host_, so the folder exists by the time its path is used here.
LibraryTest::LibraryTest() : host_(tmp_.path() / "app-data") {
  // Set before start_core so that lines logged during start-up are captured too.
  log::init(nullptr, [this](std::string_view line) { log_lines_.emplace_back(line); });
  // The preview engine stays stopped: rows change only through the commands under test.
  auto core = start_core(host_, CoreOptions{.preview_engine = false});
  if (!core) throw std::runtime_error("start_core failed: " + core.error());
  core_ = std::move(*core);
}

// The log callback captures this fixture, so it is replaced before log_lines_ is destroyed.
LibraryTest::~LibraryTest() { log::init(stderr); }

Outcome LibraryTest::invoke(std::string_view name, const Json& args) { return core_.dispatcher->invoke(name, args); }

Json LibraryTest::ok(std::string_view name, const Json& args) {
  Outcome out = invoke(name, args);
  // A non-fatal check: after a failure the test carries on with the error value.
  EXPECT_TRUE(out.ok) << name << " failed: " << out.value.dump();
  return out.value;
}

std::string LibraryTest::error(std::string_view name, const Json& args) {
  Outcome out = invoke(name, args);
  EXPECT_FALSE(out.ok) << name << " succeeded: " << out.value.dump();
  // dump() would put quotes around a string, so only other kinds of value go through it.
  return out.value.is_string() ? out.value.get<std::string>() : out.value.dump();
}

fs::path LibraryTest::make_dir(const std::string& name) {
  fs::path dir = tmp_.path() / name;
  fs::create_directories(dir);
  return dir;
}

std::string LibraryTest::import_folder(const fs::path& dir) {
  // The pick is queued first because the command takes its folder from the host.
  host_.queue_pick({FolderPick::Kind::Path, dir.string()});
  Json folder = ok("select_library_folder");
  return folder.value("id", "");
}

std::string LibraryTest::scan_folder(const fs::path& dir) {
  std::string id = import_folder(dir);
  EXPECT_EQ(ok("start_folder_scan", {{"folderId", id}}), nullptr);
  return id;
}

Json LibraryTest::assets(const std::string& folder_id) {
  return ok("get_assets_window", {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 10000}});
}

Json LibraryTest::folder(const std::string& folder_id) {
  for (const Json& f : ok("list_folders"))
    if (f["id"] == folder_id) return f;
  // Marks the test as failed but still returns, so the caller receives null.
  ADD_FAILURE() << "no folder " << folder_id;
  return nullptr;
}

void LibraryTest::exec(const std::string& sql) {
  auto guard = core_.db->lock();
  auto done = sql::exec(guard.get(), sql);
  // ASSERT_TRUE leaves only this function; the calling test continues.
  ASSERT_TRUE(done) << done.error();
}

std::string LibraryTest::scalar(const std::string& sql, const std::vector<std::string>& params) {
  auto guard = core_.db->lock();
  sql::Statement q(guard.get(), sql);
  // SQL parameters count from 1: params[0] becomes ?1.
  for (std::size_t i = 0; i < params.size(); ++i) q.bind(static_cast<int>(i + 1), std::string_view(params[i]));
  auto row = q.step();
  EXPECT_TRUE(row && *row) << sql;
  // An SQL error and an empty result both end as an empty string, after the check above has failed
  // the test.
  return row && *row ? q.text(0) : std::string();
}

std::vector<Json> LibraryTest::events(const std::string& name) const {
  std::vector<Json> out;
  for (const auto& e : host_.events())
    if (e.name == name) out.push_back(e.payload);
  return out;
}

bool LibraryTest::logged(std::string_view text) const {
  for (const auto& line : log_lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string jpeg_bytes(std::size_t size) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  // A size below 4 is raised to 4, so the leading bytes are never cut: 2 gives 4 bytes, 16 gives
  // those 4 and twelve 'j'.
  bytes.resize(std::max<std::size_t>(size, bytes.size()), 'j');
  return bytes;
}

std::string png_bytes(std::size_t size) {
  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  bytes.resize(std::max<std::size_t>(size, bytes.size()), 'p');
  return bytes;
}

Json rating_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Starting from an array makes an empty list come out as [] and not as null.
  Json out = Json::array();
  for (const auto& [id, rating] : pairs) out.push_back(Json::array({id, rating}));
  return out;
}

void write_file(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps newline bytes as they are on every platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace loupewise::testing
