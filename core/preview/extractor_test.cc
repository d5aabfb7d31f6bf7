// Finding the embedded JPEG: the searches over byte buffers made here, the
// RAF header slots, and the file-level errors.
#include "preview/extractor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "preview/camera_files_test_support.h"
#include "preview/embedded_jpeg.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;

Bytes view(const Buffer& b) { return {b.data(), b.size()}; }

Buffer slice(const Buffer& b, ByteRange r) { return Buffer(b.begin() + r.begin, b.begin() + r.end); }

const Buffer kThumb = jpeg({.entropy_bytes = 300, .seed = 9});
const Buffer kSmall = jpeg({.entropy_bytes = 1600, .seed = 2});
const Buffer kLarge = jpeg({.entropy_bytes = 15000, .seed = 3});
const Buffer kProgressive = jpeg({.entropy_bytes = 4000, .frame = 0xC2, .scans = 3, .seed = 4});
const Buffer kLossless = jpeg({.entropy_bytes = 60000, .frame = 0xC3, .seed = 5});
const Buffer kWithThumb = jpeg({.entropy_bytes = 8000, .app1 = exif_app1("Panasonic", "DC-S5M2", kThumb), .seed = 6});
const Buffer kTiffHead = tiff({{{ascii(0x010F, "Maker")}}});

struct Case {
  const char* name;
  Buffer data;
  std::optional<Buffer> expected;  // the bytes found, or none
};

std::vector<Case> cases() {
  Buffer two = concat({kTiffHead, kSmall, sensor_data(500), kLarge, sensor_data(500)});
  Buffer equal_a = jpeg({.entropy_bytes = 2000, .seed = 11});
  Buffer equal_b = equal_a;
  equal_b[6] = 2;  // another quantisation table, same size
  Buffer truncated = Buffer(kWithThumb.begin(), kWithThumb.end() - 2000);
  return {
      {"largest of two previews", two, kLarge},
      {"equal sizes: the first", concat({kTiffHead, equal_a, sensor_data(64), equal_b}), equal_a},
      // A CR2 keeps its sensor data as a lossless JPEG stream far larger
      // than the preview; the preview is what can be shown.
      {"cr2-like: preview, not the lossless raw stream",
       concat({kTiffHead, kSmall, sensor_data(100), kThumb, kLossless}), kSmall},
      // An RW2 preview carries an EXIF thumbnail inside APP1; the preview
      // must not end at the thumbnail's end marker.
      {"rw2-like: whole preview with its APP1 thumbnail", concat({kTiffHead, kWithThumb, sensor_data(30000)}),
       kWithThumb},
      {"progressive preview with tables between scans", concat({kTiffHead, kProgressive, sensor_data(100)}),
       kProgressive},
      {"truncated preview: its thumbnail is what remains", concat({kTiffHead, truncated}), kThumb},
      {"FF D8 FF FF D9 alone: four bytes", {0xFF, 0xD8, 0xFF, 0xD9}, Buffer{0xFF, 0xD8, 0xFF, 0xD9}},
      {"start without end", concat({{0xFF, 0xD8, 0xFF, 0xE0}, sensor_data(200)}), std::nullopt},
      {"segment length past the end", {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0x00, 0x01}, std::nullopt},
      {"segment length below two", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x01, 0xFF, 0xD9, 0, 0}, std::nullopt},
      {"empty", {}, std::nullopt},
      {"two bytes", {0xFF, 0xD8}, std::nullopt},
  };
}

TEST(EmbeddedJpeg, FindsTheShowablePreview) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto found = find_embedded_jpeg(view(c.data));
    EXPECT_FALSE(found.raf);
    if (!c.expected) {
      EXPECT_FALSE(found.range) << found.range->begin << ".." << found.range->end;
    } else {
      ASSERT_TRUE(found.range);
      EXPECT_EQ(found.range->size(), c.expected->size());
      EXPECT_TRUE(slice(c.data, *found.range) == *c.expected);
    }
  }
}

TEST(EmbeddedJpeg, FallbackWalkTakesWhatTheStrictSearchRejects) {
  // Only a lossless stream: no showable frame, so the marker walk answers
  // with the stream itself.
  Buffer data = concat({kTiffHead, kLossless});
  EXPECT_FALSE(find_largest_jpeg(view(data)));
  auto walked = walk_markers_for_jpeg(view(data));
  ASSERT_TRUE(walked);
  EXPECT_TRUE(slice(data, *walked) == kLossless);

  // The walk stops at the first span above 99,999 bytes even when a larger
  // one follows.
  Buffer big = jpeg({.entropy_bytes = 100'000, .frame = 0xC3, .seed = 1});
  Buffer bigger = jpeg({.entropy_bytes = 150'000, .frame = 0xC3, .seed = 2});
  Buffer both = concat({big, bigger});
  walked = walk_markers_for_jpeg(view(both));
  ASSERT_TRUE(walked);
  EXPECT_EQ(*walked, (ByteRange{0, big.size()}));
}

TEST(EmbeddedJpeg, ManyStartsLeadingIntoOneLongScanDoNotHang) {
  // Thousands of starts whose comment segments all jump to one frame and
  // scan header followed by megabytes of entropy data without an end
  // marker: each start would walk the whole scan again.
  const std::size_t starts = 6000;
  const std::size_t header_at = starts * 8 + 16;
  Buffer data(header_at, 0);
  for (std::size_t i = 0; i < starts; ++i) {
    std::size_t p = i * 8;
    std::size_t length = header_at - (p + 3);
    Buffer start{0xFF, 0xD8, 0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    std::copy(start.begin(), start.end(), data.begin() + static_cast<std::ptrdiff_t>(p));
  }
  Buffer scan = jpeg({.entropy_bytes = 3'000'000});
  data.insert(data.end(), scan.begin() + 2, scan.end() - 2);  // no SOI, no EOI
  auto found = find_embedded_jpeg(view(data));
  EXPECT_FALSE(found.range);
}

TEST(EmbeddedJpeg, FilesReadThroughASmallWindowGiveTheSameAnswers) {
  // A window far smaller than every JPEG makes each search cross window
  // edges, walk past them and come back.
  ScratchFolder files;
  int n = 0;
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto path = files.write("case" + std::to_string(n++) + ".RAW", c.data);
    for (std::size_t window : {std::size_t{7}, std::size_t{100}, std::size_t{4096}}) {
      auto got = extract_embedded_jpeg(path, window);
      if (c.expected) {
        ASSERT_TRUE(got) << got.error();
        EXPECT_TRUE(*got == *c.expected) << window;
      } else {
        EXPECT_FALSE(got);
      }
    }
  }
}

TEST(RafSlots, SlotsInOrderThenTheScan) {
  const Buffer preview = kWithThumb;
  const std::uint32_t at = 160;
  const std::uint32_t size = static_cast<std::uint32_t>(preview.size());
  struct RafCase {
    const char* name;
    Buffer data;
    std::optional<ByteRange> expected;
  } raf_cases[] = {
      {"slot 84", raf(at, size, 0, 0, preview), ByteRange{at, at + size}},
      {"slot 84 past the end, slot 68 valid", raf(at, size + 1, at, size, preview), ByteRange{at, at + size}},
      {"slot 84 not at FF D8, slot 68 valid", raf(at + 1, 10, at, size, preview), ByteRange{at, at + size}},
      {"both slots zero: the scan finds the preview", raf(0, 0, 0, 0, concat({Buffer(40, 0), preview})),
       ByteRange{at + 40, at + 40 + size}},
      {"both slots zero, no JPEG", raf(0, 0, 0, 0, sensor_data(1000)), std::nullopt},
  };
  for (const auto& c : raf_cases) {
    SCOPED_TRACE(c.name);
    auto found = find_embedded_jpeg(view(c.data));
    EXPECT_TRUE(found.raf);
    EXPECT_EQ(found.range, c.expected);
  }
  // Fewer than 15 bytes starting with FUJIFILM: not a RAF.
  Buffer short_magic{'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 0xFF, 0xD8, 0xFF, 0xD9};
  auto found = find_embedded_jpeg(view(short_magic));
  EXPECT_FALSE(found.raf);
  EXPECT_EQ(found.range, (ByteRange{8, 12}));
}


TEST(ExtractFile, ReturnsTheChosenBytesOrTheErrorText) {
  ScratchFolder files;
  Buffer nef = concat({kTiffHead, kLarge, sensor_data(1000)});
  auto got = extract_embedded_jpeg(files.write("DSC_0001.NEF", nef));
  ASSERT_TRUE(got) << got.error();
  EXPECT_TRUE(*got == kLarge);

  // A jpg/jpeg extension in any case: the whole file, unchecked.
  Buffer not_a_jpeg = sensor_data(300);
  got = extract_embedded_jpeg(files.write("odd.JPeG", not_a_jpeg));
  ASSERT_TRUE(got);
  EXPECT_TRUE(*got == not_a_jpeg);

  struct ErrorCase {
    std::filesystem::path path;
    std::string error;
  } errors[] = {
      {files.path() / "missing.CR2", "Cannot read file: No such file or directory"},
      {files.path() / "missing.jpg", "Cannot read JPEG: No such file or directory"},
      {files.path(), "Cannot read file: Is a directory"},
      {files.write("empty.ARW", {}), "No embedded JPEG found"},
      {files.write("noise.ARW", sensor_data(5000)), "No embedded JPEG found"},
      {files.write("DSCF0001.RAF", raf(0, 0, 0, 0, sensor_data(500))), "No embedded JPEG in RAF"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.path.string());
    auto result = extract_embedded_jpeg(c.path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(ExtractFile, UnreadableFileGivesTheSystemsText) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  ScratchFolder files;
  auto path = files.write("locked.CR2", kLarge);
  chmod(path.c_str(), 0);
  auto result = extract_embedded_jpeg(path);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Cannot read file: Permission denied");
}

}  // namespace
}  // namespace loupewise::preview
