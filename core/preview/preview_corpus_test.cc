// Camera-like files from the shared corpus generator: our extraction against
// exiftool's, and the whole engine driven through the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "catalog/sqlite.h"
#include "testing/child_process_test_support.h"
#include "testing/headless_process_test_support.h"
#include "preview/embedded_jpeg.h"
#include "preview/extractor.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::preview {
namespace {

namespace fs = std::filesystem;
using loupewise::testing::run_and_capture;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One small corpus for the whole test program, or the reason there is none.
struct Corpus {
  fs::path dir;
  std::string missing;
};

const Corpus& corpus() {
  static testing::TempDir tmp;
  static Corpus made = [] {
    const char* shared = std::getenv("LOUPEWISE_SHARED_DIR");
    fs::path script = shared ? fs::path(shared) / "tools" / "make_corpus.py" : fs::path();
    if (script.empty() || !fs::exists(script)) return Corpus{{}, "the corpus generator (LOUPEWISE_SHARED_DIR/tools/make_corpus.py) is absent"};
    auto magick = run_and_capture({"convert", "-version"});
    if (!magick || magick->find("ImageMagick") == std::string::npos)
      return Corpus{{}, "ImageMagick's convert is not installed (Debian package imagemagick)"};
    fs::path dir = tmp.path() / "corpus";
    if (!run_and_capture({"python3", script.string(), dir.string(), "--count", "7", "--kinds",
                          "cr2,nef,arw,raf,rw2,dng,jpg", "--raw-mb", "1", "--preview", "640x480"}))
      return Corpus{{}, "make_corpus.py failed"};
    return Corpus{dir, ""};
  }();
  return made;
}

std::vector<fs::path> corpus_files() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(corpus().dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::ranges::sort(out);
  return out;
}

bool is_jpeg_name(const fs::path& p) { return p.extension() == ".JPG"; }

TEST(PreviewCorpus, EveryRawKindMatchesExiftool) {
  if (!corpus().missing.empty()) GTEST_SKIP() << corpus().missing;
  if (!run_and_capture({"exiftool", "-ver"})) GTEST_SKIP() << "exiftool is not installed (libimage-exiftool-perl)";
  for (const auto& file : corpus_files()) {
    if (is_jpeg_name(file)) continue;
    SCOPED_TRACE(file.filename().string());
    // exiftool names the main preview PreviewImage or JpgFromRaw by format.
    std::string reference;
    for (const char* tag : {"-PreviewImage", "-JpgFromRaw"}) {
      auto bytes = run_and_capture({"exiftool", "-b", tag, file.string()});
      if (bytes && bytes->size() > reference.size()) reference = *bytes;
    }
    ASSERT_FALSE(reference.empty());
    auto ours = extract_embedded_jpeg(file);
    ASSERT_TRUE(ours) << ours.error();
    EXPECT_EQ(std::string(ours->begin(), ours->end()), reference);
  }
}

// The structure-aware choice against the whole-file search on every file
// of `files`: the same bytes; when there is a preview, found from the
// structure with few bytes read.
void expect_structure_matches_search(const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string whole = read_text(file);
    auto found = find_embedded_jpeg(Bytes(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    ExtractionReport report;
    auto ours = extract_embedded_jpeg(file, kReadWindow, &report);
    ASSERT_EQ(ours.has_value(), found.range.has_value()) << (ours ? "" : ours.error());
    if (!found.range) continue;
    EXPECT_EQ(std::string(ours->begin(), ours->end()), whole.substr(found.range->begin, found.range->size()));
    EXPECT_TRUE(report.by_structure);
    EXPECT_LE(report.bytes_read, found.range->size() * 5 / 4 + 512 * 1024);
  }
}

TEST(PreviewCorpus, StructureChoiceMatchesTheWholeFileSearch) {
  if (!corpus().missing.empty()) GTEST_SKIP() << corpus().missing;
  std::vector<fs::path> raw;
  std::ranges::copy_if(corpus_files(), std::back_inserter(raw), [](const fs::path& f) { return !is_jpeg_name(f); });
  ASSERT_EQ(raw.size(), 6u);
  expect_structure_matches_search(raw);
}

TEST(PreviewSamples, StructureChoiceMatchesTheWholeFileSearch) {
  const char* shared = std::getenv("LOUPEWISE_SHARED_DIR");
  fs::path dir = shared ? fs::path(shared) / "samples" / "formats" : fs::path();
  if (dir.empty() || !fs::is_directory(dir)) GTEST_SKIP() << "sample camera files not found (LOUPEWISE_SHARED_DIR/samples/formats)";
  std::vector<fs::path> raw;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".jpg") raw.push_back(e.path());
  std::ranges::sort(raw);
  expect_structure_matches_search(raw);
}

// The headless program on a data folder, answering and reporting in JSON lines.
class Headless : public loupewise::testing::HeadlessProcess {
 public:
  explicit Headless(const fs::path& data_dir) : HeadlessProcess(LOUPEWISE_HEADLESS_BIN, data_dir) {}
};

// Puts the corpus into the library: through the import and scan commands
// when they exist, otherwise as catalogue rows written here.
std::string import_corpus(Headless& headless, const fs::path& data_dir) {
  headless.pick(corpus().dir);
  Json folder = headless.request("select_library_folder", Json::object());
  if (folder.contains("ok") && folder["ok"].is_object()) {
    std::string id = folder["ok"]["id"];
    headless.request("start_folder_scan", {{"folderId", id}});
    return id;
  }
  EXPECT_EQ(folder["error"], "Command not available yet: select_library_folder");
  auto db = sql::open((data_dir / "loupewise" / "loupewise.db").string(), SQLITE_OPEN_READWRITE);
  EXPECT_TRUE(db);
  EXPECT_TRUE(sql::exec(db->get(), "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', 'c', 'c')"));
  for (const auto& file : corpus_files()) {
    sql::Statement insert(db->get(),
                          "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, "
                          "extension, media_type, file_size, modified_at) VALUES (?1, 'f', ?2, ?2, ?3, ?4, ?5, 0, 't')");
    std::string path = file.string(), name = file.filename().string(), ext = file.extension().string().substr(1);
    insert.bind(1, std::string_view(name)).bind(2, std::string_view(path)).bind(3, std::string_view(name));
    insert.bind(4, std::string_view(ext)).bind(5, std::string_view(is_jpeg_name(file) ? "jpeg" : "raw"));
    EXPECT_TRUE(insert.run());
  }
  headless.request("start_preview_processing", {{"folderId", "f"}});
  return "f";
}

struct AssetState {
  std::string status;
  std::string preview;
  std::optional<std::string> make;
  std::optional<std::string> shutter;
};

std::map<std::string, AssetState> read_assets(const fs::path& data_dir) {
  auto db = sql::open((data_dir / "loupewise" / "loupewise.db").string(), SQLITE_OPEN_READONLY);
  std::map<std::string, AssetState> out;
  if (!db) return out;
  sql::Statement q(db->get(),
                   "SELECT a.file_name, a.preview_status, coalesce(a.preview_cache_path, ''), e.camera_make, "
                   "e.shutter_speed FROM photo_assets a LEFT JOIN exif_metadata e ON e.asset_id = a.id");
  while (q.step().value_or(false))
    out[q.text(0)] = {q.text(1), q.text(2), q.optional_text(3), q.optional_text(4)};
  return out;
}

TEST(PreviewCorpus, HeadlessHostProcessesAndHealsAFolder) {
  if (!corpus().missing.empty()) GTEST_SKIP() << corpus().missing;
  testing::TempDir tmp;
  const fs::path data_dir = tmp.path() / "app";
  {
    // Creates the catalogue the way the program does.
    testing::FakeHost host(data_dir);
    ASSERT_TRUE(start_core(host));
  }
  std::string folder;
  {
    Headless headless(data_dir);
    folder = import_corpus(headless, data_dir);
    ASSERT_TRUE(headless.wait_for("pipeline://completed"));
    headless.request("flush_preview_results", Json::object());
    EXPECT_EQ(headless.finish(), 0);
  }
  auto assets = read_assets(data_dir);
  ASSERT_EQ(assets.size(), 7u);
  for (const auto& [name, a] : assets) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.status, "ready");
    EXPECT_TRUE(fs::is_regular_file(a.preview)) << a.preview;
    ASSERT_TRUE(a.make);
    EXPECT_NE(a.make->find('"'), std::string::npos);
    ASSERT_TRUE(a.shutter);
    EXPECT_TRUE(a.shutter->starts_with("1/")) << *a.shutter;
  }

  // A cache file deleted behind the program's back is healed and rebuilt
  // when the folder's assets are next read.
  auto cr2 = std::ranges::find_if(assets, [](auto& kv) { return kv.first.ends_with(".CR2"); });
  ASSERT_NE(cr2, assets.end());
  const std::string expected = read_text(cr2->second.preview);
  fs::remove(cr2->second.preview);
  {
    Headless headless(data_dir);
    Json window = headless.request("get_assets_window", {{"folderId", folder}, {"filter", "all"}, {"offset", 0}, {"limit", 100}});
    if (window.contains("error")) {
      EXPECT_EQ(window["error"], "Command not available yet: get_assets_window");
      headless.request("start_preview_processing", {{"folderId", folder}});
    }
    ASSERT_TRUE(headless.wait_for("pipeline://completed"));
    Json started;
    for (const auto& e : headless.events)
      if (e["event"] == "pipeline://started") started = e["payload"];
    EXPECT_EQ(started["total"], 1);
    headless.request("flush_preview_results", Json::object());
    EXPECT_EQ(headless.finish(), 0);
  }
  auto after = read_assets(data_dir);
  EXPECT_EQ(after[cr2->first].status, "ready");
  EXPECT_EQ(read_text(after[cr2->first].preview), expected);
}

}  // namespace
}  // namespace loupewise::preview
