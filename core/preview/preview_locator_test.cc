// Locating the embedded JPEG from a file's structure: on crafted TIFF, CR3,
// CRW and RAF files it chooses what the whole-file search chooses, reads
// little when the structure vouches for its choice, and falls back to the
// search when the structure is broken or leaves room for another JPEG.
#include "preview/preview_locator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "preview/camera_files_test_support.h"
#include "preview/embedded_jpeg.h"
#include "preview/extractor.h"
#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

const Buffer kThumb = jpeg({.entropy_bytes = 300, .seed = 9});
const Buffer kPreview = jpeg({.entropy_bytes = 40000, .seed = 3});
const Buffer kFull = jpeg({.entropy_bytes = 120000, .seed = 4});
const Buffer kLossless = jpeg({.entropy_bytes = 200000, .frame = 0xC3, .seed = 5});
const Buffer kSensor = sensor_data(600000);

Buffer le32s(std::initializer_list<std::uint32_t> values) {
  Buffer out;
  for (auto v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}
TiffEntry longs(std::uint16_t tag, std::initializer_list<std::uint32_t> values) {
  return {tag, 4, static_cast<std::uint32_t>(values.size()), le32s(values)};
}

// IFDs made by `make` from where `blobs` will lie, then the blobs. The
// directories' size does not depend on the offsets, so two passes suffice.
Buffer tiff_with(const std::function<std::vector<TiffIfd>(const std::vector<std::uint32_t>&)>& make,
                 const std::vector<Buffer>& blobs) {
  std::vector<std::uint32_t> at(blobs.size(), 0);
  std::size_t pos = tiff(make(at)).size();
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    at[i] = static_cast<std::uint32_t>(pos);
    pos += blobs[i].size();
  }
  Buffer out = tiff(make(at));
  for (const auto& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::uint32_t size32(const Buffer& b) { return static_cast<std::uint32_t>(b.size()); }

// A CR2-like file: the preview as IFD0's strip, a thumbnail in IFD1, the
// lossless sensor stream in IFD2.
Buffer cr2_like(const Buffer& preview, const Buffer& tail = {}) {
  Buffer file = tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        return std::vector<TiffIfd>{
            {{ascii(0x010F, "Canon"), short_value(0x0103, 6), longs(0x0111, {at[0]}), longs(0x0117, {size32(preview)})}, 1},
            {{short_value(0x0103, 6), longs(0x0201, {at[1]}), longs(0x0202, {size32(kThumb)})}, 2},
            {{short_value(0x0103, 6), longs(0x0111, {at[2]}), longs(0x0117, {size32(kLossless)})}}};
      },
      {preview, kThumb, kLossless});
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// A DNG-like file: the preview and the sensor data in SubIFDs.
Buffer dng_like(std::uint32_t subifd_pointer_override = 0) {
  return tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        TiffEntry subifds{0x014A, 4, 2, {}, -1};
        std::vector<TiffIfd> ifds{{{ascii(0x010F, "Leica"), subifds}},
                                  {{short_value(0x0103, 7), longs(0x0111, {at[0]}), longs(0x0117, {size32(kPreview)})}},
                                  {{short_value(0x0103, 1), longs(0x0111, {at[1]}), longs(0x0117, {size32(kSensor)})}}};
        // The fixture lays out every directory first, in order.
        const std::uint32_t first = 8 + 2 + 12 * 2 + 4;
        const std::uint32_t second = first + 2 + 12 * 3 + 4;
        ifds[0].entries[1].data = le32s({subifd_pointer_override ? subifd_pointer_override : first, second});
        return ifds;
      },
      {kPreview, kSensor});
}

// A NEF-like file: a thumbnail in IFD0 and the preview in the Nikon maker
// note's preview IFD, whose offsets count from the maker note's own header.
Buffer nef_like() {
  // Maker note: "Nikon\0", version, then a TIFF stream whose IFD0 names the
  // preview IFD (tag 0x0011), which points at the preview inside the note.
  Buffer inner = tiff({{{longs(0x0011, {0})}}, {{longs(0x0201, {0}), longs(0x0202, {size32(kPreview)})}}});
  const std::uint32_t preview_ifd = 8 + 2 + 12 + 4;
  const std::uint32_t preview_at = size32(inner);
  inner = tiff({{{longs(0x0011, {preview_ifd})}}, {{longs(0x0201, {preview_at}), longs(0x0202, {size32(kPreview)})}}});
  inner.insert(inner.end(), kPreview.begin(), kPreview.end());
  Buffer note = concat({{'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0}, inner});
  return tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        return std::vector<TiffIfd>{
            {{ascii(0x010F, "NIKON"), longs(0x0111, {at[1]}), longs(0x0117, {size32(kSensor)}), longs(0x0201, {at[0]}),
              longs(0x0202, {size32(kThumb)}), TiffEntry{0x8769, 4, 1, {}, 1}}},
            {{TiffEntry{0x927C, 7, size32(note), note}}}};
      },
      {kThumb, kSensor});
}

Buffer le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
// One little-endian IFD entry holding a LONG.
Buffer long_entry(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  return concat({le16(tag), le16(type), le32s({1, value})});
}

// A RAW file whose EXIF IFD holds the maker note `note(at)`, where `at`
// gives the file positions of the blobs (the sensor data named as IFD0's
// strip, then `blobs`).
Buffer with_maker_note(const char* make, const std::function<Buffer(const std::vector<std::uint32_t>&)>& note,
                       const std::vector<Buffer>& blobs) {
  std::vector<Buffer> all{kSensor};
  all.insert(all.end(), blobs.begin(), blobs.end());
  return tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        Buffer made = note(at);
        return std::vector<TiffIfd>{
            {{ascii(0x010F, make), longs(0x0111, {at[0]}), longs(0x0117, {size32(kSensor)}),
              TiffEntry{0x8769, 4, 1, {}, 1}}},
            {{TiffEntry{0x927C, 7, size32(made), made}}}};
      },
      all);
}

// An ORF-like file: the preview inside the Olympus maker note, named by its
// camera settings directory with offsets from the note's start.
Buffer orf_like() {
  // "OLYMPUS\0II", version; IFD at 12 naming the settings IFD at 30, whose
  // two entries name the preview at 60.
  Buffer note = concat({{'O', 'L', 'Y', 'M', 'P', 'U', 'S', 0, 'I', 'I', 3, 0}, le16(1), long_entry(0x2020, 13, 30),
                        le32s({0}), le16(2), long_entry(0x0101, 4, 60), long_entry(0x0102, 4, size32(kPreview)),
                        le32s({0}), kPreview});
  Buffer file = with_maker_note("OLYMPUS", [&](const std::vector<std::uint32_t>&) { return note; }, {});
  file[2] = 'R';  // "IIRO"
  file[3] = 'O';
  return file;
}

// A PEF-like file: the Pentax maker note names the preview by its start
// (from the TIFF header) and length.
Buffer pef_like() {
  return with_maker_note(
      "PENTAX",
      [&](const std::vector<std::uint32_t>& at) {
        return concat({{'A', 'O', 'C', 0, 'I', 'I'}, le16(2), long_entry(0x0003, 4, size32(kPreview)),
                       long_entry(0x0004, 4, at[1]), le32s({0})});
      },
      {kPreview});
}

// An ISO base media box.
Buffer box(std::string_view type, const Buffer& payload) {
  const std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 8);
  Buffer out{static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
             static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
Buffer be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}
Buffer uuid_box(const Buffer& uuid, const Buffer& rest) { return box("uuid", concat({uuid, rest})); }

const Buffer kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
const Buffer kPreviewUuid = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88, 0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

// A track whose one sample lies at `at` and holds `size` bytes.
Buffer track(std::uint32_t at, std::uint32_t size) {
  Buffer stsz = box("stsz", concat({be32(0), be32(size), be32(1)}));
  Buffer co64 = box("co64", concat({be32(0), be32(1), be32(0), be32(at)}));
  return box("trak", box("mdia", box("minf", box("stbl", concat({stsz, co64})))));
}

// A CR3-like file: THMB in Canon's moov box, PRVW in the preview box, and
// in mdat the full-size JPEG (when its track is there) and the sensor data.
Buffer cr3_like(bool full_track, std::uint32_t prvw_size_override = 0) {
  auto build = [&](std::uint32_t mdat_at) {
    Buffer thmb = box("THMB", concat({Buffer(16, 0), kThumb}));
    Buffer prvw = box("PRVW", concat({Buffer(16, 0), kPreview}));
    if (prvw_size_override) std::ranges::copy(be32(prvw_size_override), prvw.begin());
    Buffer tracks = full_track ? concat({track(mdat_at, size32(kFull)), track(mdat_at + size32(kFull), size32(kSensor))})
                               : track(mdat_at, size32(kSensor));
    Buffer head = concat({box("ftyp", {'c', 'r', 'x', ' ', 0, 0, 0, 1}),
                          box("moov", concat({uuid_box(kCanonUuid, thmb), tracks})),
                          uuid_box(kPreviewUuid, concat({Buffer(8, 0), prvw}))});
    return concat({head, full_track ? box("mdat", concat({kFull, kSensor})) : box("mdat", kSensor)});
  };
  Buffer first = build(0);
  const std::uint32_t mdat_at = size32(first) - (full_track ? size32(kFull) : 0) - size32(kSensor);
  return build(mdat_at);
}

// A CRW-like file: the CIFF header, then one heap holding the JPEG, the
// sensor data and its record table.
Buffer crw_like(std::uint32_t table_override = 0) {
  Buffer file{'I', 'I', 26, 0, 0, 0, 'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R', 1, 0, 2, 0};
  file.resize(26, 0);
  const std::uint32_t jpeg_at = 0, sensor_at = size32(kPreview), table_at = sensor_at + size32(kSensor);
  Buffer heap = concat({kPreview, kSensor});
  auto record = [](std::uint16_t tag, std::uint32_t size, std::uint32_t at) {
    Buffer r{static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8)};
    for (auto v : {size, at})
      for (int i = 0; i < 4; ++i) r.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return r;
  };
  heap = concat({heap, {2, 0}, record(0x2007, size32(kPreview), jpeg_at), record(0x2005, size32(kSensor), sensor_at),
                 le32s({table_override ? table_override : table_at})});
  return concat({file, heap});
}

struct Case {
  const char* name;
  const char* file_name;
  Buffer data;
  bool by_structure;  // the structure vouches for the choice, or the whole-file search ran
};

std::vector<Case> cases() {
  Buffer huge_count = cr2_like(kPreview);
  huge_count[8] = huge_count[9] = 0xFF;  // IFD0 claims 65,535 entries
  Buffer loop = tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        return std::vector<TiffIfd>{{{longs(0x0111, {at[1]}), longs(0x0117, {size32(kSensor)}), longs(0x0201, {at[0]}),
                                     longs(0x0202, {size32(kPreview)})},
                                    0}};  // next: itself
      },
      {kPreview, kSensor});
  Buffer truncated = cr2_like(kPreview);
  truncated.resize(truncated.size() - kLossless.size() - kThumb.size() - 5000);  // into the preview
  Buffer out_of_file = tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        return std::vector<TiffIfd>{{{longs(0x0201, {at[0] + 1000}), longs(0x0202, {size32(kPreview) + 900000})}}};
      },
      {kPreview});
  Buffer raf_68 = raf(0, 0, 160, size32(kPreview), concat({kPreview, kSensor}));
  Buffer crw_bad = crw_like(0x7FFFFFF0);
  return {
      {"CR2: the preview strip, not the thumbnail or the lossless stream", "a.CR2", cr2_like(kPreview), true},
      {"DNG: the preview in a SubIFD", "a.DNG", dng_like(), true},
      {"NEF: the preview in the maker note's preview IFD", "a.NEF", nef_like(), true},
      {"ORF: the preview in the maker note's camera settings", "a.ORF", orf_like(), true},
      {"PEF: the preview named by the maker note", "a.PEF", pef_like(), true},
      // A JPEG no directory names could be the larger one: only the whole
      // search can tell.
      {"a larger JPEG the directories do not name", "a.CR2", cr2_like(kPreview, concat({kSensor, kFull})), false},
      {"an IFD whose next IFD is itself", "a.TIF", loop, true},
      {"an IFD claiming 65,535 entries", "a.CR2", huge_count, false},
      {"a SubIFD outside the file", "a.DNG", dng_like(0x7FFFFFF0), false},
      {"a JPEG offset and length past the end", "a.ARW", out_of_file, false},
      {"a file cut short inside its preview", "a.CR2", truncated, false},
      {"CR3: the full-size track", "a.CR3", cr3_like(true), true},
      {"CR3 without its full-size track: PRVW", "a.CR3", cr3_like(false), true},
      {"CR3 whose PRVW box runs past the end", "a.CR3", cr3_like(false, 0x7FFFFFF0), false},
      {"CRW: the JPEG record of the heap", "a.CRW", crw_like(), true},
      {"CRW whose record table lies outside the heap", "a.CRW", crw_bad, false},
      {"RAF: the slot at 68 when 84 is empty", "a.RAF", raf_68, true},
      {"RAF without slots: the search", "a.RAF", raf(0, 0, 0, 0, concat({kPreview, kSensor})), false},
  };
}

// What the whole-file search chooses, as bytes.
std::optional<Buffer> whole_file_choice(const Buffer& data) {
  auto found = find_embedded_jpeg(Bytes(data));
  if (!found.range) return std::nullopt;
  return Buffer(data.begin() + static_cast<std::ptrdiff_t>(found.range->begin),
                data.begin() + static_cast<std::ptrdiff_t>(found.range->end));
}

TEST(PreviewLocator, ChoosesWhatTheWholeFileSearchChooses) {
  ScratchFolder folder;
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto path = folder.write(c.file_name, c.data);
    ExtractionReport report;
    auto ours = extract_embedded_jpeg(path, kReadWindow, &report);
    auto expected = whole_file_choice(c.data);
    ASSERT_EQ(ours.has_value(), expected.has_value()) << (ours ? "" : ours.error());
    if (expected) EXPECT_TRUE(*ours == *expected);
    EXPECT_EQ(report.by_structure, c.by_structure);
    if (report.by_structure) {
      EXPECT_LE(report.bytes_read, ours->size() * 5 / 4 + 512 * 1024);
    } else {
      // The structure's reads are bounded; the search then reads the file.
      EXPECT_LE(report.bytes_read, kDirectoryBudget + 3 * c.data.size());
    }
  }
}

TEST(PreviewLocator, ReadsOnlyDirectoriesAndThePreview) {
  ScratchFolder folder;
  Buffer big_sensor = sensor_data(8 << 20);
  Buffer file = cr2_like(kPreview, big_sensor);
  // The sensor data named as IFD2's strip instead of being a stray tail.
  file = tiff_with(
      [&](const std::vector<std::uint32_t>& at) {
        return std::vector<TiffIfd>{
            {{short_value(0x0103, 6), longs(0x0111, {at[0]}), longs(0x0117, {size32(kPreview)})}, 1},
            {{short_value(0x0103, 1), longs(0x0111, {at[1]}), longs(0x0117, {size32(big_sensor)})}}};
      },
      {kPreview, big_sensor});
  ExtractionReport report;
  auto ours = extract_embedded_jpeg(folder.write("big.CR2", file), kReadWindow, &report);
  ASSERT_TRUE(ours);
  EXPECT_TRUE(*ours == kPreview);
  EXPECT_TRUE(report.by_structure);
  EXPECT_LT(report.bytes_read, kPreview.size() + 3 * kDirectoryWindow);
}

// A file cut short and written again while it is read: each extraction
// ends with an error or a complete JPEG, never a crash or a hang.
TEST(PreviewLocator, FileChangingWhileReadGivesAnErrorOrAJpeg) {
  ScratchFolder folder;
  const Buffer file = cr2_like(kPreview);
  const auto path = folder.write("changing.CR2", file);
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (std::size_t cut = 0; !done; cut = (cut + 7919) % file.size()) {
      std::filesystem::resize_file(path, cut);
      write_file(path, file);
    }
  });
  for (int i = 0; i < 200; ++i) {
    auto got = extract_embedded_jpeg(path);
    if (!got) continue;
    ASSERT_GE(got->size(), 4u);
    EXPECT_TRUE((*got)[0] == 0xFF && (*got)[1] == 0xD8 && got->end()[-2] == 0xFF && got->end()[-1] == 0xD9);
  }
  done = true;
  writer.join();
}

TEST(PreviewLocator, UnexplainedSpans) {
  EXPECT_EQ(largest_unexplained({}, 100), 100u);
  EXPECT_EQ(largest_unexplained({{10, 20}, {0, 5}, {15, 60}}, 100), 40u);
  EXPECT_EQ(largest_unexplained({{0, 50}, {40, 100}}, 100), 0u);
}

}  // namespace
}  // namespace loupewise::preview
