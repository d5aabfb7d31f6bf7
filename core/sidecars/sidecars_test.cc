// Sidecars on disk: created, merged with what other programs wrote, named
// for files that share a stem, read back, and refused when they are not
// safe to read or write. exiv2 reads every result back from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <sstream>

#include "sidecars/sidecar_files.h"
#include "sidecars/xmp_packet.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;

// A sidecar as a RAW editor leaves it: a develop setting, keywords, a GPS
// position and a colour label of its own.
constexpr std::string_view kForeignSidecar = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:crs="http://ns.adobe.com/camera-raw-settings/1.0/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    crs:Exposure2012="+0.50"
    exif:GPSLatitude="48,51.4N"
    xmp:Label="Red">
   <dc:subject>
    <rdf:Bag>
     <rdf:li>harbour</rdf:li>
     <rdf:li>dusk</rdf:li>
    </rdf:Bag>
   </dc:subject>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
)";

void write_text(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// A sidecar holding only `properties` (attributes of the xmp namespace's
// description, with their own namespace declarations where needed).
void write_properties(const fs::path& path, std::string_view properties) {
  write_text(path, std::string(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                               R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" )") +
                       std::string(properties) + "/></rdf:RDF></x:xmpmeta>");
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every XMP property of the sidecar file as exiv2 reads it: key → text.
std::map<std::string, std::string> xmp_of(const fs::path& sidecar) {
  auto image = Exiv2::ImageFactory::open(sidecar.string());
  image->readMetadata();
  std::map<std::string, std::string> out;
  for (const auto& datum : image->xmpData()) out[datum.key()] = datum.toString();
  return out;
}

class SidecarTest : public ::testing::Test {
 protected:
  fs::path camera_file(const std::string& name) {
    fs::path path = tmp_.path() / name;
    write_text(path, "raw bytes");
    return path;
  }
  std::expected<SidecarFingerprint, std::string> write(const fs::path& file, RatingTag tag,
                                                       MediaType type = MediaType::Raw) {
    auto index = index_folder(file.parent_path());
    EXPECT_TRUE(index) << index.error();
    return write_rating(file, type, PhotoRating{tag}, prefs_, *index);
  }
  std::expected<RatingTag, std::string> read(const fs::path& file, MediaType type = MediaType::Raw) {
    auto whole = read_whole(file, type);
    if (!whole) return std::unexpected(whole.error());
    return whole->flag;
  }
  std::expected<PhotoRating, std::string> read_whole(const fs::path& file, MediaType type = MediaType::Raw) {
    auto index = index_folder(file.parent_path());
    EXPECT_TRUE(index) << index.error();
    return read_rating(file, type, prefs_, *index);
  }

  testing::TempDir tmp_;
  XmpSidecarPrefs prefs_{.enabled = true};
};

TEST_F(SidecarTest, EachRatingCreatesTheSidecarExiv2ReadsBack) {
  struct Case {
    RatingTag tag;
    std::map<std::string, std::string> expected;
  };
  const auto ours = [](const char* flag) {
    return std::map<std::string, std::string>{
        {"Xmp.loupewise.Flag", flag}, {"Xmp.loupewise.Stars", "0"}, {"Xmp.loupewise.ColorLabel", "none"}};
  };
  const auto with = [](std::map<std::string, std::string> props, const char* key, const char* value) {
    props[key] = value;
    return props;
  };
  const Case cases[] = {
      {RatingTag::Keep, with(ours("keep"), "Xmp.xmp.Rating", "1")},
      {RatingTag::Reject, with(ours("reject"), "Xmp.xmp.Rating", "-1")},
      {RatingTag::Maybe, with(ours("maybe"), "Xmp.xmp.Label", "Yellow")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(to_text(c.tag)));
    fs::path raw = camera_file("IMG_" + std::string(to_text(c.tag)) + ".CR2");
    ASSERT_TRUE(write(raw, c.tag));
    fs::path sidecar = raw.parent_path() / ("IMG_" + std::string(to_text(c.tag)) + ".xmp");
    EXPECT_EQ(xmp_of(sidecar), c.expected);
    EXPECT_EQ(read(raw).value(), c.tag);
  }
  // A none for a file without a sidecar creates none.
  fs::path unrated = camera_file("IMG_none.CR2");
  ASSERT_TRUE(write(unrated, RatingTag::None));
  EXPECT_FALSE(fs::exists(tmp_.path() / "IMG_none.xmp"));
  // No temporary file stays behind.
  for (const auto& entry : fs::directory_iterator(tmp_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(SidecarTest, ForeignPropertiesSurviveEveryRatingAndNoneRemovesOnlyOurs) {
  fs::path raw = camera_file("DSC_1.NEF");
  fs::path sidecar = tmp_.path() / "DSC_1.xmp";
  write_text(sidecar, kForeignSidecar);
  const auto foreign = xmp_of(sidecar);
  ASSERT_EQ(foreign.size(), 4u);
  // The editor's colour label (red) is not one this app wrote: it stays
  // through every flag.

  for (RatingTag tag : {RatingTag::Keep, RatingTag::Reject, RatingTag::Keep}) {
    ASSERT_TRUE(write(raw, tag));
    auto now = xmp_of(sidecar);
    for (const auto& [key, value] : foreign) EXPECT_EQ(now[key], value) << key << " after " << to_text(tag);
  }
  EXPECT_EQ(xmp_of(sidecar)["Xmp.xmp.Rating"], "1");

  ASSERT_TRUE(write(raw, RatingTag::None));
  auto after = xmp_of(sidecar);
  EXPECT_EQ(after.count("Xmp.xmp.Rating"), 0u);
  EXPECT_EQ(after.count("Xmp.loupewise.Flag"), 0u);  // an empty rating leaves no record
  EXPECT_EQ(after["Xmp.dc.subject"], "harbour, dusk");
  EXPECT_EQ(after["Xmp.crs.Exposure2012"], "+0.50");
  EXPECT_EQ(after["Xmp.exif.GPSLatitude"], "48,51.4N");
  EXPECT_EQ(after["Xmp.xmp.Label"], "Red");

  // A maybe puts its label in place of the editor's; the rest stays.
  ASSERT_TRUE(write(raw, RatingTag::Maybe));
  auto maybe = xmp_of(sidecar);
  EXPECT_EQ(maybe["Xmp.xmp.Label"], "Yellow");
  EXPECT_EQ(maybe["Xmp.dc.subject"], "harbour, dusk");
  EXPECT_EQ(maybe.count("Xmp.xmp.Rating"), 0u);
}

// Our rating properties over whatever another program left: keep never
// lowers stars that already count as a keep, maybe and none remove the stars
// whoever wrote them, and only the maybe label is ours to take away.
TEST_F(SidecarTest, EachRatingOverWhatAnotherProgramWroteFollowsTheMergeRule) {
  struct Case {
    const char* name;
    const char* theirs;  // xmp properties already in the sidecar, "" for no sidecar
    RatingTag tag;
    const char* rating;  // xmp:Rating afterwards, "" for none
    const char* label;   // xmp:Label afterwards, "" for none
    int keep_stars = 1;
    std::optional<std::string> maybe_label = "Yellow";
  };
  const Case cases[] = {
      {"keep on a photo without a sidecar", "", RatingTag::Keep, "1", ""},
      {"keep keeps four stars given elsewhere", R"(xmp:Rating="4")", RatingTag::Keep, "4", ""},
      {"keep raises stars below the keep stars", R"(xmp:Rating="2")", RatingTag::Keep, "3", "", 3},
      {"keep over a reject", R"(xmp:Rating="-1")", RatingTag::Keep, "1", ""},
      {"keep takes the maybe label away", R"(xmp:Label="Yellow")", RatingTag::Keep, "1", ""},
      {"keep leaves another label", R"(xmp:Label="Red" xmp:Rating="0")", RatingTag::Keep, "1", "Red"},
      {"reject over five stars", R"(xmp:Rating="5" xmp:Label="Yellow")", RatingTag::Reject, "-1", ""},
      {"maybe removes stars given elsewhere", R"(xmp:Rating="5")", RatingTag::Maybe, "", "Yellow"},
      {"maybe replaces another label", R"(xmp:Label="Red")", RatingTag::Maybe, "", "Yellow"},
      {"maybe without a maybe label", R"(xmp:Rating="5" xmp:Label="Red")", RatingTag::Maybe, "", "Red", 1,
       std::nullopt},
      {"none removes stars given elsewhere", R"(xmp:Rating="5" xmp:Label="Red")", RatingTag::None, "", "Red"},
      {"none removes the maybe label", R"(xmp:Label="Yellow" xmp:Rating="-1")", RatingTag::None, "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_.keep_stars = c.keep_stars;
    prefs_.maybe_label = c.maybe_label;
    const std::string stem = "M" + std::to_string(n++);
    fs::path raw = camera_file(stem + ".NEF");
    fs::path sidecar = tmp_.path() / (stem + ".xmp");
    if (*c.theirs)
      write_text(sidecar, std::string(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                                      R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                                      R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" )"
                                      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" dc:format="image/x-nikon-nef" )") +
                              c.theirs + "/></rdf:RDF></x:xmpmeta>");
    ASSERT_TRUE(write(raw, c.tag));
    auto props = xmp_of(sidecar);
    EXPECT_EQ(props.contains("Xmp.xmp.Rating") ? props["Xmp.xmp.Rating"] : "", c.rating);
    EXPECT_EQ(props.contains("Xmp.xmp.Label") ? props["Xmp.xmp.Label"] : "", c.label);
    if (*c.theirs) EXPECT_EQ(props["Xmp.dc.format"], "image/x-nikon-nef");
    // What was written reads back as the rating given (a maybe without a
    // label writes nothing to read).
    EXPECT_EQ(read(raw).value(), c.maybe_label || c.tag != RatingTag::Maybe ? c.tag : RatingTag::None);
  }
}

// The fingerprint a write answers is the one a later read finds; another
// program's change to any sidecar of the file changes it, a touch changes
// only its time.
TEST_F(SidecarTest, TheFingerprintOfAWriteChangesWithTheTextNotWithATouch) {
  fs::path raw = camera_file("F.CR3");
  write_text(tmp_.path() / "F.CR3.xmp", kForeignSidecar);
  auto written = write(raw, RatingTag::Keep);
  ASSERT_TRUE(written) << written.error();
  ASSERT_TRUE(written->content_hash && written->modified_ns);
  auto index = index_folder(tmp_.path());
  EXPECT_EQ(read_sidecars(raw, MediaType::Raw, prefs_, *index)->fingerprint, *written);

  const auto later = fs::last_write_time(tmp_.path() / "F.xmp") + std::chrono::seconds(5);
  fs::last_write_time(tmp_.path() / "F.xmp", later);
  auto touched = read_sidecars(raw, MediaType::Raw, prefs_, *index)->fingerprint;
  EXPECT_EQ(touched.content_hash, written->content_hash);
  EXPECT_NE(touched.modified_ns, written->modified_ns);
  EXPECT_EQ(sidecars_modified_ns(raw, MediaType::Raw, *index).value(), touched.modified_ns);

  write_text(tmp_.path() / "F.CR3.xmp", std::string(kForeignSidecar) + " ");
  EXPECT_NE(read_sidecars(raw, MediaType::Raw, prefs_, *index)->fingerprint.content_hash, written->content_hash);
  // A none over no sidecar leaves no sidecar and an empty fingerprint.
  EXPECT_EQ(write(camera_file("G.CR3"), RatingTag::None).value(), SidecarFingerprint{});
}

// Only temporary files of our own naming go; look-alikes stay.
TEST_F(SidecarTest, TemporarySidecarsOfAnInterruptedWriteAreRemovedAndLookAlikesKept) {
  const std::vector<std::string> ours = {".A.xmp.0123456789abcdef.tmp", ".IMG 2.CR2.XMP.fedcba9876543210.tmp"};
  const std::vector<std::string> others = {"notes.tmp", ".A.xmp.tmp", ".A.xmp.0123456789ABCDEF.tmp",
                                           ".A.jpg.0123456789abcdef.tmp", "A.xmp.0123456789abcdef.tmp"};
  for (const auto& name : ours) write_text(tmp_.path() / name, "<x:xmpmeta");
  for (const auto& name : others) write_text(tmp_.path() / name, "keep me");
  fs::create_directory(tmp_.path() / ".B.xmp.0123456789abcdef.tmp");
  auto index = index_folder(tmp_.path());
  ASSERT_TRUE(index);
  EXPECT_EQ(remove_temp_sidecars(tmp_.path(), *index), 2);
  for (const auto& name : ours) EXPECT_FALSE(fs::exists(tmp_.path() / name)) << name;
  for (const auto& name : others) EXPECT_EQ(read_text(tmp_.path() / name), "keep me") << name;
  EXPECT_TRUE(fs::is_directory(tmp_.path() / ".B.xmp.0123456789abcdef.tmp"));
}

TEST_F(SidecarTest, TwoRawsOfOneStemEachGetTheirOwnSidecarAndTheSharedOneIsLeftAlone) {
  fs::path cr2 = camera_file("IMG_7.CR2");
  fs::path dng = camera_file("IMG_7.DNG");
  write_text(tmp_.path() / "IMG_7.xmp", kForeignSidecar);
  ASSERT_TRUE(write(cr2, RatingTag::Keep));
  ASSERT_TRUE(write(dng, RatingTag::Reject));
  EXPECT_EQ(read_text(tmp_.path() / "IMG_7.xmp"), kForeignSidecar);
  EXPECT_EQ(xmp_of(tmp_.path() / "IMG_7.CR2.xmp")["Xmp.xmp.Rating"], "1");
  EXPECT_EQ(xmp_of(tmp_.path() / "IMG_7.DNG.xmp")["Xmp.xmp.Rating"], "-1");
  EXPECT_EQ(read(cr2).value(), RatingTag::Keep);
  EXPECT_EQ(read(dng).value(), RatingTag::Reject);
}

TEST_F(SidecarTest, AnExistingFileNamedSidecarIsUpdatedBesideTheStemOne) {
  fs::path raw = camera_file("P100.ORF");
  write_text(tmp_.path() / "P100.ORF.xmp", kForeignSidecar);
  ASSERT_TRUE(write(raw, RatingTag::Reject));
  EXPECT_EQ(xmp_of(tmp_.path() / "P100.xmp")["Xmp.xmp.Rating"], "-1");
  auto own = xmp_of(tmp_.path() / "P100.ORF.xmp");
  EXPECT_EQ(own["Xmp.xmp.Rating"], "-1");
  EXPECT_EQ(own["Xmp.dc.subject"], "harbour, dusk");
}

TEST_F(SidecarTest, AJpegBesideARawOfItsStemGetsItsOwnSidecar) {
  camera_file("IMG_3.CR3");
  fs::path jpeg = camera_file("IMG_3.JPG");
  ASSERT_TRUE(write(jpeg, RatingTag::Keep, MediaType::Jpeg));
  EXPECT_FALSE(fs::exists(tmp_.path() / "IMG_3.xmp"));
  EXPECT_EQ(xmp_of(tmp_.path() / "IMG_3.JPG.xmp")["Xmp.xmp.Rating"], "1");
}

TEST_F(SidecarTest, RatingsReadFromSidecarsFollowTheMapping) {
  struct Case {
    const char* name;
    const char* properties;
    int keep_stars;
    RatingTag expected;
  };
  const Case cases[] = {
      {"rejected", R"(xmp:Rating="-1")", 1, RatingTag::Reject},
      {"one star", R"(xmp:Rating="1")", 1, RatingTag::Keep},
      {"below the keep stars", R"(xmp:Rating="2")", 3, RatingTag::None},
      {"at the keep stars", R"(xmp:Rating="3")", 3, RatingTag::Keep},
      {"unrated", R"(xmp:Rating="0")", 1, RatingTag::None},
      {"maybe label", R"(xmp:Label="Yellow")", 1, RatingTag::Maybe},
      {"other label", R"(xmp:Label="Green")", 1, RatingTag::None},
  };
  fs::path raw = camera_file("R.RW2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_properties(tmp_.path() / "R.xmp", c.properties);
    prefs_.keep_stars = c.keep_stars;
    EXPECT_EQ(read(raw).value(), c.expected);
  }
}

// Every flag, star number and label this app writes reads back as itself,
// into a new sidecar and over the one the previous rating left, while RAW
// editors see the stars as xmp:Rating and the label as xmp:Label.
TEST_F(SidecarTest, EveryRatingWrittenReadsBackAsItselfAndEditorsSeeItsStarsAndLabel) {
  const XmpSidecarPrefs preferences[] = {{.enabled = true},
                                         {.enabled = true, .keep_stars = 3, .maybe_label = "Purple"},
                                         {.enabled = true, .keep_stars = 5, .maybe_label = std::nullopt}};
  const RatingTag flags[] = {RatingTag::None, RatingTag::Keep, RatingTag::Maybe, RatingTag::Reject};
  const ColorLabel labels[] = {ColorLabel::None, ColorLabel::Red,  ColorLabel::Yellow,
                               ColorLabel::Green, ColorLabel::Blue, ColorLabel::Purple};
  int n = 0;
  for (const XmpSidecarPrefs& prefs : preferences) {
    prefs_ = prefs;
    const fs::path reused = camera_file("R" + std::to_string(n++) + ".ARW");
    for (RatingTag flag : flags)
      for (int stars = 0; stars <= kMaxStars; ++stars)
        for (ColorLabel label : labels) {
          const PhotoRating rating{flag, stars, label};
          SCOPED_TRACE(std::string(to_text(flag)) + " " + std::to_string(stars) + " " + std::string(to_text(label)) +
                       " keep stars " + std::to_string(prefs.keep_stars));
          const fs::path fresh = camera_file("N" + std::to_string(n++) + ".ARW");
          for (const fs::path& raw : {fresh, reused}) {
            auto index = index_folder(raw.parent_path());
            ASSERT_TRUE(write_rating(raw, MediaType::Raw, rating, prefs_, *index));
            EXPECT_EQ(read_whole(raw).value(), rating);
          }
          if (rating.empty()) continue;
          auto props = xmp_of(fresh.parent_path() / (fresh.stem().string() + ".xmp"));
          if (stars > 0) EXPECT_EQ(props["Xmp.xmp.Rating"], std::to_string(stars));
          if (label != ColorLabel::None) EXPECT_EQ(props["Xmp.xmp.Label"], xmp_label_name(label));
        }
  }
}

// Sidecars as RAW editors leave them read as those editors show the photo:
// stars, label, and the flag the XMP preference maps them to.
TEST_F(SidecarTest, ASidecarAnEditorWroteReadsAsTheEditorShowsIt) {
  struct Case {
    const char* name;
    const char* properties;
    PhotoRating expected;
  };
  const Case cases[] = {
      {"three stars and green", R"(xmp:Rating="3" xmp:Label="Green")", {RatingTag::Keep, 3, ColorLabel::Green}},
      {"rejected", R"(xmp:Rating="-1")", {RatingTag::Reject, 0, ColorLabel::None}},
      {"stars as a decimal", R"(xmp:Rating="5.0")", {RatingTag::Keep, 5, ColorLabel::None}},
      {"a label only", R"(xmp:Label="Blue")", {RatingTag::None, 0, ColorLabel::Blue}},
      {"the maybe label", R"(xmp:Label="Yellow")", {RatingTag::Maybe, 0, ColorLabel::Yellow}},
      {"a label of the editor's own words", R"(xmp:Label="To Do" xmp:Rating="2")", {RatingTag::Keep, 2, ColorLabel::None}},
      {"nothing", R"(xmp:Rating="0")", {}},
      // Our record, but the editor changed the stars since: the editor's.
      {"changed after our write",
       R"(xmp:Rating="4" xmlns:loupewise="http://ns.loupewise.app/xmp/1.0/" loupewise:Flag="reject" )"
       R"(loupewise:Stars="0" loupewise:ColorLabel="none")",
       {RatingTag::Keep, 4, ColorLabel::None}},
      {"as we wrote it",
       R"(xmp:Rating="1" xmlns:loupewise="http://ns.loupewise.app/xmp/1.0/" loupewise:Flag="none" )"
       R"(loupewise:Stars="1" loupewise:ColorLabel="none")",
       {RatingTag::None, 1, ColorLabel::None}},
  };
  fs::path raw = camera_file("E.NEF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_properties(tmp_.path() / "E.xmp", c.properties);
    EXPECT_EQ(read_whole(raw).value(), c.expected);
  }
}

// Sidecars the app must neither parse nor write: the rating write fails with
// a reason and the name is left exactly as it was.
TEST_F(SidecarTest, UnsafeSidecarsAreRefusedAndLeftAlone) {
  const std::string entity_bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"&b;\"/>"
      "</rdf:RDF></x:xmpmeta>";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const fs::path elsewhere = tmp_.path() / "elsewhere.txt";
  const Case cases[] = {
      {"not XML", [](const fs::path& p) { write_text(p, "\x89PNG not xml at all {"); }, "not XMP"},
      {"huge", [](const fs::path& p) { write_text(p, std::string(kMaxSidecarBytes + 1, ' ')); }, "larger than"},
      {"entity declarations", [&](const fs::path& p) { write_text(p, entity_bomb); }, "document type"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
      {"a link to elsewhere", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, "is a link"},
  };
  write_text(elsewhere, "not to be touched");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = "BAD" + std::to_string(n++);
    fs::path raw = camera_file(stem + ".CR2");
    fs::path sidecar = tmp_.path() / (stem + ".xmp");
    c.make(sidecar);
    const auto before = fs::symlink_status(sidecar).type();
    const std::string text = fs::is_regular_file(fs::symlink_status(sidecar)) ? read_text(sidecar) : "";

    auto written = write(raw, RatingTag::Keep);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find(c.reason), std::string::npos) << written.error();
    auto read_back = read(raw);
    ASSERT_FALSE(read_back);
    EXPECT_NE(read_back.error().find(c.reason), std::string::npos) << read_back.error();

    EXPECT_EQ(fs::symlink_status(sidecar).type(), before);
    if (before == fs::file_type::regular) EXPECT_EQ(read_text(sidecar), text);
  }
  EXPECT_EQ(read_text(elsewhere), "not to be touched");
}

TEST_F(SidecarTest, AReadOnlyFolderFailsTheWriteWithTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::path folder = tmp_.path() / "card";
  fs::create_directory(folder);
  write_text(folder / "A.CR2", "raw");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  auto index = index_folder(folder);
  ASSERT_TRUE(index);
  auto written = write_rating(folder / "A.CR2", MediaType::Raw, PhotoRating{RatingTag::Keep}, prefs_, *index);
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("Permission denied"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace loupewise::sidecars
