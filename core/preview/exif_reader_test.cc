// Reading EXIF records through exiv2: files and buffers made here, and the
// sample camera files compared with what exiftool -n reports for them.
#include "preview/exif_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "preview/camera_files_test_support.h"
#include "preview/capture_time.h"
#include "preview/exif_render.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;
using namespace std::string_literals;

Bytes view(const Buffer& b) { return {b.data(), b.size()}; }

TiffIfd camera_ifd0(std::vector<TiffEntry> more = {}) {
  TiffIfd ifd{{ascii(0x010F, "Canon"), ascii(0x0110, "Canon EOS R5"), TiffEntry{0x8769, 4, 1, {}, 1}}};
  ifd.entries.insert(ifd.entries.end(), more.begin(), more.end());
  std::ranges::sort(ifd.entries, {}, &TiffEntry::tag);
  return ifd;
}

TEST(ExifReader, FieldsFromIfd0AndTheExifDirectory) {
  TiffIfd exif{{rational(0x829A, 1, 250), rational(0x829D, 28, 10), short_value(0x8827, 800),
                ascii(0x9003, "2024:05:01 14:30:00"), srational(0x9204, -2, 3), rational(0x920A, 50, 1),
                ascii(0xA434, "RF24-70mm F2.8 L IS USM")}};
  Buffer data = tiff({camera_ifd0({ascii(0x010E, "Wedding"), short_value(0x0100, 8192), long_value(0x0101, 5464)}),
                      exif});
  auto record = read_exif_bytes(view(data));
  ASSERT_TRUE(record);
  ExtractedExif expected{"\"Canon\"", "\"Canon EOS R5\"", "\"RF24-70mm F2.8 L IS USM\"", "1/250", "2.8", 800u,
                         "50", "-0.6666666666666666", "2024-05-01 14:30:00", "\"Wedding\"", 8192u, 5464u};
  expected.capture_instant = "2024-05-01T14:30:00";
  expected.camera_body = "Canon EOS R5";
  EXPECT_EQ(*record, expected);
}

TEST(ExifReader, TypeRulesAndRawText) {
  // ISO as a rational and a signed width are absent; a make with two NULs
  // keeps its empty second string.
  TiffIfd exif{{rational(0x8827, 400, 1)}};
  TiffEntry signed_width{0x0100, 8, 1, {0x10, 0x00}};
  Buffer data = tiff({{{raw_ascii(0x010F, "Nikon\0\0"s), signed_width, TiffEntry{0x8769, 4, 1, {}, 1}}}, exif});
  auto record = read_exif_bytes(view(data));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->camera_make, "\"Nikon\", \"\"");
  EXPECT_EQ(record->iso, std::nullopt);
  EXPECT_EQ(record->width, std::nullopt);
}

TEST(ExifReader, ThumbnailDirectoryIsNeverRead) {
  // Make only in IFD1.
  TiffIfd ifd0{{short_value(0x0112, 1)}, 1};
  TiffIfd ifd1{{ascii(0x010F, "Thumbmaker")}};
  auto record = read_exif_bytes(view(tiff({ifd0, ifd1})));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->camera_make, std::nullopt);
}

TEST(ExifReader, ByteReaderNeedsAContainerWithExif) {
  Buffer with_exif = jpeg({.app1 = exif_app1("FUJIFILM", "X-T5", jpeg({.entropy_bytes = 50}))});
  auto record = read_exif_bytes(view(with_exif));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->camera_model, "\"X-T5\"");
  EXPECT_EQ(record->shutter_speed, "1/250");

  EXPECT_FALSE(read_exif_bytes(view(jpeg({}))));  // a JPEG without APP1
  EXPECT_FALSE(read_exif_bytes(view(sensor_data(100))));
  EXPECT_FALSE(read_exif_bytes({}));
  Buffer broken = with_exif;
  broken.resize(40);  // cut inside the TIFF directory
  (void)read_exif_bytes(view(broken));  // no record or a partial one, never a throw
}

TEST(ExifReader, ContainerByFirstBytes) {
  struct Case {
    Buffer head;
    Container expected;
  } cases[] = {
      {{'I', 'I', 42, 0}, Container::Tiff},
      {{'M', 'M', 0, 42}, Container::Tiff},
      {{'I', 'I', 'U', 0}, Container::Unknown},  // RW2 is read through the fallback
      {{0xFF, 0xD8, 0xFF}, Container::Jpeg},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Container::Png},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1', 0, 0, 0, 0, 'h', 'e', 'i', 'c', 'm', 'i', 'a', 'f'},
       Container::Heif},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 's', 'f', '1', 'h', 'e', 'i', 'c'},
       Container::Heif},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'c', 'r', 'x', ' ', 0, 0, 0, 1, 'c', 'r', 'x', ' ', 'i', 's', 'o', 'm'},
       Container::Unknown},  // CR3
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, Container::WebP},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, Container::Unknown},
      {{}, Container::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_container(view(c.head)), c.expected);
}


TEST(ExifFile, FallbackTakesTheFirstTiffHeaderInTheFirstTwoMegabytes) {
  ScratchFolder files;
  Buffer tiff_block = tiff({camera_ifd0(), {{rational(0x829A, 1, 60)}}});
  // A RAF-like file: no container exiv2 is handed, a TIFF header inside.
  auto found = read_exif_file(files.write("early.RAF", concat({raf(0, 0, 0, 0, sensor_data(5000)), tiff_block})));
  EXPECT_EQ(found.camera_make, "\"Canon\"");
  EXPECT_EQ(found.shutter_speed, "1/60");

  auto late = read_exif_file(files.write("late.RAF", concat({raf(0, 0, 0, 0, sensor_data(2'000'000)), tiff_block})));
  EXPECT_EQ(late, ExtractedExif{});

  EXPECT_EQ(read_exif_file(files.path() / "missing.NEF"), ExtractedExif{});
  EXPECT_EQ(read_exif_file(files.write("plain.jpg", jpeg({}))), ExtractedExif{});
  EXPECT_EQ(read_exif_file(files.write("empty.CR2", {})), ExtractedExif{});
  EXPECT_EQ(read_exif_file(files.path()), ExtractedExif{});
}

// An APP1 body holding an XMP packet that sets xmp:Rating.
Buffer xmp_app1(const std::string& rating) {
  const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                             R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                             R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description )"
                             R"(rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating=")" +
                             rating + R"("/></rdf:RDF></x:xmpmeta>)";
  return Buffer(packet.begin(), packet.end());
}

TEST(ExifFile, TheCameraRatingComesFromExifOrTheEmbeddedXmp) {
  ScratchFolder files;
  struct Case {
    const char* name;
    Buffer bytes;
    std::optional<int> stars;
  };
  const std::vector<Case> cases = {
      {"exif.JPG", jpeg({.app1 = exif_app1_rated(3)}), 3},
      {"xmp-reject.JPG", jpeg({.app1 = xmp_app1("-1")}), -1},
      {"xmp-decimal.JPG", jpeg({.app1 = xmp_app1("2.0")}), 2},
      {"xmp-nonsense.JPG", jpeg({.app1 = xmp_app1("lots")}), std::nullopt},
      {"unrated.JPG", jpeg({.app1 = exif_app1("Canon", "R5", jpeg({.entropy_bytes = 50}))}), std::nullopt},
      {"rated.CR2", concat({tiff({camera_ifd0({short_value(0x4746, 5)}), {{rational(0x829A, 1, 60)}}})}), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(read_exif_file(files.write(c.name, c.bytes)).camera_rating, c.stars) << c.name;
}

// Bytes this process has read with read and pread so far.
std::size_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::size_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(ExifFile, TiffBasedRawReadByItsDirectories) {
  ScratchFolder files;
  // The preview inside carries no EXIF; the RAW's own IFD0 and EXIF IFD do.
  Buffer cr2 = concat({tiff({camera_ifd0(), {{rational(0x829A, 1, 125), short_value(0x8827, 100)}}}),
                       jpeg({.entropy_bytes = 3000})});
  auto record = read_exif_file(files.write("IMG_0001.CR2", cr2));
  EXPECT_EQ(record.camera_model, "\"Canon EOS R5\"");
  EXPECT_EQ(record.shutter_speed, "1/125");
  EXPECT_EQ(record.iso, 100u);

  // Megabytes of sensor data between the directories and a value they
  // name: the value is read, the sensor data is not.
  Buffer head = tiff({camera_ifd0(), {{rational(0x829A, 1, 125), ascii(0xA434, "RF24-70mm F2.8 L IS USM")}}});
  Buffer far = concat({head, sensor_data(8 << 20)});
  const std::size_t lens_slot = 8 + 2 + 12 * 3 + 4 + 2 + 12;  // the EXIF IFD's second entry
  const std::uint32_t lens_at = static_cast<std::uint32_t>(far.size());
  for (int i = 0; i < 4; ++i) far[lens_slot + 8 + i] = static_cast<std::uint8_t>(lens_at >> (8 * i));
  far = concat({far, Buffer{'F', 'a', 'r', ' ', 'l', 'e', 'n', 's', 0}});
  far[lens_slot + 4] = 9;  // the count of the new text
  auto path = files.write("far.CR2", far);
  const std::size_t before = bytes_read_so_far();
  auto far_record = read_exif_file(path);
  const std::size_t spent = bytes_read_so_far() - before;
  EXPECT_EQ(far_record.lens_model, "\"Far lens\"");
  EXPECT_EQ(far_record.shutter_speed, "1/125");
  EXPECT_LT(spent, 64u * 1024);

  // The same for a file whose TIFF header is found by looking for it.
  auto raf_path = files.write("far.RAF", concat({raf(0, 0, 0, 0, sensor_data(5000)), head, sensor_data(8 << 20)}));
  const std::size_t raf_before = bytes_read_so_far();
  auto raf_record = read_exif_file(raf_path);
  EXPECT_LT(bytes_read_so_far() - raf_before, 128u * 1024);
  EXPECT_EQ(raf_record.shutter_speed, "1/125");
}

// The address space this process has mapped, in bytes.
std::size_t mapped_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Runs `read` in a child process whose address space may grow by `room`
// bytes at most; answers whether it returned true there.
bool succeeds_within(std::size_t room, const std::function<bool()>& read) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlim_t limit = mapped_bytes() + room;
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    ::_exit(read() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ExifFile, DirectoriesOfAHugeFileTakeTheMemoryOfWhatIsRead) {
  ScratchFolder files;
  // A 64 GB sparse TIFF file whose lens text lies 3.5 GB in (as far as a
  // TIFF offset reaches): reading its directories must not take memory in
  // proportion to the file.
  Buffer head = tiff({camera_ifd0(), {{rational(0x829A, 1, 125), ascii(0xA434, "RF24-70mm F2.8 L IS USM")}}});
  const std::size_t lens_slot = 8 + 2 + 12 * 3 + 4 + 2 + 12;  // the EXIF IFD's second entry
  const std::uint64_t lens_at = std::uint64_t{7} << 29;
  for (int i = 0; i < 4; ++i) head[lens_slot + 8 + i] = static_cast<std::uint8_t>(lens_at >> (8 * i));
  head[lens_slot + 4] = 9;
  const auto path = files.write("huge.CR2", head);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(lens_at));
    file.write("Far lens", 9);
  }
  std::filesystem::resize_file(path, std::uint64_t{64} << 30);
  EXPECT_TRUE(succeeds_within(64u << 20, [&] {
    ExtractedExif record = read_exif_file(path);
    return record.lens_model == "\"Far lens\"" && record.shutter_speed == "1/125" &&
           record.camera_model == "\"Canon EOS R5\"";
  }));

  // Directories claiming huge counts and values: what the budget allows is
  // read, the rest left out, and the record still comes back.
  Buffer claims = tiff({camera_ifd0({TiffEntry{0x010E, 2, 0x7FFFFFFF, {0x10, 0, 0, 0}}}), {{rational(0x829A, 1, 60)}}});
  const auto claims_path = files.write("claims.CR2", claims);
  EXPECT_TRUE(succeeds_within(64u << 20, [&] {
    ExtractedExif record = read_exif_file(claims_path);
    return record.shutter_speed == "1/60" && !record.original_file_name;
  }));
}

// The sample camera files, against the values `exiftool -n` reports for the
// same tags (IFD0 and ExifIFD). Our texts are turned back into exiftool's
// numbers: quotes and trailing blanks dropped, "1/x" divided out, dates with
// colons.
struct Sample {
  const char* file;
  std::map<std::string, std::string> exiftool;  // field → exiftool -n value; missing = absent
};

const Sample kSamples[] = {
    {"Apple.jpg", {{"make", "Apple"}, {"model", "iPhone 7"}, {"lens", "iPhone 7 back camera 3.99mm f/1.8"},
                   {"exposure", "0.05"}, {"fnumber", "1.8"}, {"iso", "40"}, {"focal", "3.99"}, {"bias", "0"},
                   {"date", "2016:09:28 18:18:05"}}},
    {"CanonRaw.cr2", {{"make", "Canon"}, {"model", "Canon EOS 350D DIGITAL"}, {"exposure", "0.06666666667"},
                      {"fnumber", "8"}, {"iso", "400"}, {"focal", "55"}, {"bias", "0"},
                      {"date", "2005:08:03 18:59:18"}, {"width", "1536"}, {"height", "1024"}}},
    // CR3 is no container exiv2 is handed: the first TIFF block (IFD0) is all
    // the fallback reads; the exposure sits in a second block.
    {"CanonRaw.cr3", {{"make", "Canon"}, {"model", "Canon EOS M50"}, {"width", "6000"}, {"height", "4000"}}},
    {"DNG.dng", {{"make", "Canon"}, {"model", "Canon EOS 350D DIGITAL"}, {"exposure", "0.06666666667"},
                 {"fnumber", "8"}, {"iso", "400"}, {"focal", "55"}, {"bias", "0"},
                 {"date", "2005:08:03 18:59:18"}, {"width", "8"}, {"height", "8"}}},
    {"FujiFilm.raf", {{"make", "FUJIFILM"}, {"model", "FinePix S5Pro"}, {"exposure", "0.004"}, {"fnumber", "8"},
                      {"iso", "100"}, {"focal", "70"}, {"bias", "0"}, {"date", "2007:05:22 13:58:30"}}},
    {"GPS.jpg", {{"make", "FUJIFILM"}, {"model", "FinePixS1Pro"}, {"fnumber", "0.640234375"}, {"iso", "0"},
                 {"focal", "0"}, {"bias", "-0.6500000006"}, {"date", "2002:07:13 15:58:28"},
                 {"description", "Communications"}}},
    {"Minolta.mrw", {{"make", "Konica Minolta Camera, Inc."}, {"model", "DiMAGE A2"}, {"exposure", "0.2"},
                     {"fnumber", "2.8"}, {"iso", "64"}, {"focal", "7.203125"}, {"bias", "0"},
                     {"date", "2004:11:18 23:14:58"}, {"description", "KONICA MINOLTA DIGITAL CAMERA"},
                     {"width", "3264"}, {"height", "2448"}}},
    {"Nikon.nef", {{"make", "NIKON CORPORATION"}, {"model", "NIKON D70"}, {"exposure", "0.05"}, {"fnumber", "3.5"},
                   {"iso", "200"}, {"focal", "18"}, {"bias", "0"}, {"date", "2004:06:09 16:02:35"},
                   {"width", "160"}, {"height", "106"}}},
    {"Panasonic.rw2", {{"make", "Panasonic"}, {"model", "DMC-LX3"}, {"exposure", "0.004"}, {"fnumber", "4"},
                       {"iso", "80"}, {"focal", "5.1"}, {"bias", "0"}, {"date", "2008:08:06 15:21:56"}}},
    {"Pentax.jpg", {{"make", "PENTAX Corporation"}, {"model", "PENTAX K10D"}, {"exposure", "0.01"}, {"fnumber", "13"},
                    {"iso", "100"}, {"focal", "10"}, {"bias", "0.7"}, {"date", "2008:03:02 12:01:23"}}},
    {"PhaseOne.iiq", {{"make", "Leaf"}, {"model", "Credo 40"}, {"exposure", "0.0008"}, {"fnumber", "5.6"},
                      {"iso", "100"}, {"focal", "80"}, {"date", "2013:06:19 15:44:21"}, {"width", "1"},
                      {"height", "1"}}},
    {"Casio.jpg", {{"make", "CASIO"}, {"model", "QV-3000EX"}, {"exposure", "0.008770006578"}, {"fnumber", "2"},
                   {"focal", "13.3"}, {"bias", "0"}, {"date", "2000:03:31 10:44:15"}}},
    {"QuickTime.heic", {}},
    {"RIFF.webp", {}},
    {"PNG.png", {}},
};

std::optional<std::string> as_exiftool(const std::string& field, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string v = *text;
  if (field == "date") {
    if (v.size() >= 10) v[4] = v[7] = ':';
    return v;
  }
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    v = v.substr(1, v.size() - 2);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
  if (v.starts_with("1/")) return render_double(1.0 / std::stod(v.substr(2)));
  return v;
}

std::optional<std::string> number_text(const std::optional<std::uint32_t>& v) {
  return v ? std::optional(std::to_string(*v)) : std::nullopt;
}

TEST(ExifSamples, MatchExiftool) {
  const char* shared = std::getenv("LOUPEWISE_SHARED_DIR");
  std::filesystem::path dir = shared ? std::filesystem::path(shared) / "samples" / "formats" : "";
  if (dir.empty() || !std::filesystem::exists(dir))
    GTEST_SKIP() << "sample camera files not found (LOUPEWISE_SHARED_DIR/samples/formats)";
  for (const auto& sample : kSamples) {
    SCOPED_TRACE(sample.file);
    ExtractedExif r = read_exif_file(dir / sample.file);
    std::map<std::string, std::optional<std::string>> ours{
        {"make", as_exiftool("make", r.camera_make)},
        {"model", as_exiftool("model", r.camera_model)},
        {"lens", as_exiftool("lens", r.lens_model)},
        {"exposure", as_exiftool("exposure", r.shutter_speed)},
        {"fnumber", as_exiftool("fnumber", r.aperture)},
        {"iso", number_text(r.iso)},
        {"focal", as_exiftool("focal", r.focal_length)},
        {"bias", as_exiftool("bias", r.exposure_compensation)},
        {"date", as_exiftool("date", r.capture_time)},
        {"description", as_exiftool("description", r.original_file_name)},
        {"width", number_text(r.width)},
        {"height", number_text(r.height)},
    };
    for (const auto& [field, value] : ours) {
      SCOPED_TRACE(field);
      auto want = sample.exiftool.find(field);
      if (want == sample.exiftool.end()) {
        EXPECT_FALSE(value) << *value;
        continue;
      }
      ASSERT_TRUE(value);
      char* end = nullptr;
      double expected_number = std::strtod(want->second.c_str(), &end);
      if (end && *end == '\0' && !want->second.empty())
        EXPECT_NEAR(std::stod(*value), expected_number, 1e-9 + 1e-9 * std::abs(expected_number));
      else
        EXPECT_EQ(*value, want->second);
    }
  }
}

}  // namespace
}  // namespace loupewise::preview

namespace loupewise::preview {
namespace {

using namespace std::string_literals;

TEST(CaptureTime, DateSubSecondsAndOffsetOrNothingForWhatIsNoDate) {
  struct Case {
    const char* date;
    const char* sub;
    const char* offset;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"2024:05:01 14:30:00", "", "", "2024-05-01T14:30:00"},
      {"2024:05:01 14:30:00", "25", "+02:00", "2024-05-01T14:30:00.25+02:00"},
      {"2024:05:01 14:30:00", "  7 ", "-05:30", "2024-05-01T14:30:00.7-05:30"},
      {"2024:05:01 14:30:00", "x1", "02:00", "2024-05-01T14:30:00"},  // unreadable parts left out
      {"    :  :     :  :  ", "", "", std::nullopt},
      {"                   ", "", "", std::nullopt},
      {"2024-05-01 14:30:00", "", "", std::nullopt},
      {"2024:13:01 14:30:00", "", "", std::nullopt},
      {"2024:05:01 25:30:00", "", "", std::nullopt},
      {"0000:00:00 00:00:00", "", "", std::nullopt},
      {"2024:05:01", "", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_time_text(c.date, c.sub, c.offset), c.expected) << c.date;
}

TEST(CaptureTime, CameraBodyNamesMakeModelAndSerial) {
  EXPECT_EQ(camera_body_text("Canon\0"s, "Canon EOS R5\0"s, ""), "Canon EOS R5");
  EXPECT_EQ(camera_body_text("NIKON CORPORATION", "NIKON D850", "3012345"), "NIKON CORPORATION NIKON D850 #3012345");
  EXPECT_EQ(camera_body_text(" FUJIFILM ", "X-T4", ""), "FUJIFILM X-T4");
  EXPECT_EQ(camera_body_text("", "", "123"), std::nullopt);
}

}  // namespace
}  // namespace loupewise::preview
