// reveal_in_file_manager with a host that records what it was asked to do.
#include "workflows/reveal.h"

#include <gtest/gtest.h>

#include "app/logging.h"
#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

// Records each request as "open:<path>" or "reveal:<path>" and fails with
// `failure` when it is set.
class FileManagerHost : public testing::FakeHost {
 public:
  using FakeHost::FakeHost;
  std::expected<void, std::string> open_directory(const std::string& path) override {
    // Recorded before the failure check, so a request that fails is listed as well.
    requests.push_back("open:" + path);
    if (!failure.empty()) return std::unexpected(failure);
    return {};
  }
  std::expected<void, std::string> reveal_file(const std::string& path) override {
    requests.push_back("reveal:" + path);
    if (!failure.empty()) return std::unexpected(failure);
    return {};
  }

  std::vector<std::string> requests;
  std::string failure;
};

class RevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init(nullptr);  // start-up lines are of no interest here
    auto core = start_core(host_);
    ASSERT_TRUE(core) << core.error();
    core_ = std::move(*core);
  }
  // The log setting is global to the process, so it is put back for the tests that follow.
  void TearDown() override { log::init(stderr); }

  Outcome reveal(const std::string& path) {
    // Goes through the dispatcher by name, so the command's registration is tested along with its
    // code.
    return core_.dispatcher->invoke("reveal_in_file_manager", {{"path", path}});
  }

  // The order of these members matters: host_ is built from tmp_, and core_ is started on host_.
  // Destruction runs backwards, so the core goes before the host and the folder it uses.
  testing::TempDir tmp_;
  FileManagerHost host_{tmp_.path() / "app-data"};
  Core core_;
};

TEST_F(RevealTest, DirectoriesAreOpenedAndEverythingElseRevealed) {
  fs::path dir = tmp_.path() / "My Photos";
  fs::create_directories(dir);
  testing::write_file(dir / "a b.jpg", "x");
  struct Case {
    std::string path;
    std::string request;
  };
  for (const Case& c :
       {Case{dir.string(), "open:" + dir.string()},
        Case{(dir / "a b.jpg").string(), "reveal:" + (dir / "a b.jpg").string()},
        Case{"/no/such/file.jpg", "reveal:/no/such/file.jpg"}, Case{"C:\\Photos\\a.jpg", "reveal:C:\\Photos\\a.jpg"}}) {
    // One host serves all cases; clearing it lets the comparison below prove that each path causes
    // exactly one request.
    host_.requests.clear();
    Outcome out = reveal(c.path);
    EXPECT_TRUE(out.ok) << out.value.dump();
    EXPECT_EQ(out.value, nullptr);
    EXPECT_EQ(host_.requests, std::vector<std::string>{c.request}) << c.path;
  }
}

TEST_F(RevealTest, BlankPathIsRefused) {
  // The last two are U+00A0 and U+3000, which exercise the two-byte and three-byte decoding.
  for (const char* path : {"", "   ", "\t\n", "\xC2\xA0", "\xE3\x80\x80"}) {
    Outcome out = reveal(path);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.value, "Path is empty") << path;
  }
  // The refusal comes before any call to the host.
  EXPECT_TRUE(host_.requests.empty());
}

TEST_F(RevealTest, FileManagerFailuresNameThePath) {
  // An existing folder and a missing file take the two different host calls, each with its own
  // message.
  host_.failure = "no file manager";
  fs::path dir = tmp_.path();
  EXPECT_EQ(reveal(dir.string()).value, "Failed to open folder '" + dir.string() + "': no file manager");
  EXPECT_EQ(reveal("/no/such.jpg").value, "Failed to reveal '/no/such.jpg': no file manager");
}

}  // namespace
}  // namespace loupewise
