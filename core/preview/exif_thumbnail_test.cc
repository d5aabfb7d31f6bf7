/*
 * Checks the thumbnail finder against JPEG files built in memory. exif_body lays out a
 * little-endian TIFF stream with two directories and the thumbnail behind them, camera_jpeg wraps
 * it in a picture, and the tests compare what find_exif_thumbnail and exif_thumbnail_file return.
 * Several of the unusable files come from the same builder, damaged through its edit callback. A
 * found thumbnail is a view into the file buffer, which must stay alive while it is read.
 */
#include "preview/exif_thumbnail.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "preview/camera_files_test_support.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;

// The thumbnail cameras write: a small complete JPEG.
Buffer small_jpeg() { return jpeg({.entropy_bytes = 300, .seed = 9}); }

// An APP1 Exif body whose IFD0 holds `ifd0_entries` and links to an IFD1
// naming `thumbnail`, stored after the directories; `edit` may change the
// TIFF bytes afterwards (offsets are relative to its start).
Buffer exif_body(std::vector<TiffEntry> ifd0_entries, const Buffer& thumbnail,
                 const std::function<void(Buffer&, std::size_t ifd1_at)>& edit = {}) {
  TiffIfd ifd0{std::move(ifd0_entries), 1};
  // The offset entry starts at 0 because the thumbnail's place is known only once both directories
  // are laid out. It must stay second, as the patch below counts on that.
  TiffIfd ifd1{{short_value(0x0103, 6), long_value(0x0201, 0),
                long_value(0x0202, static_cast<std::uint32_t>(thumbnail.size()))}};
  Buffer body = tiff({ifd0, ifd1});
  // Header 8, entry count 2, 12 per entry, next link 4: IFD1 starts at 14 when IFD0 is empty and
  // at 26 when it has one entry.
  const std::size_t ifd1_at = 8 + 2 + 12 * ifd0.entries.size() + 4;
  const auto thumb_at = static_cast<std::uint32_t>(body.size());
  // Passes IFD1's count and first entry to reach the value field 8 bytes into the second, byte 36
  // when IFD0 is empty, and writes lowest byte first.
  for (int i = 0; i < 4; ++i) body[ifd1_at + 2 + 12 + 8 + i] = static_cast<std::uint8_t>(thumb_at >> (8 * i));
  body.insert(body.end(), thumbnail.begin(), thumbnail.end());
  // Runs after the thumbnail is appended, so the buffer's size includes it, and before the Exif
  // prefix, so TIFF offsets index the buffer directly.
  if (edit) edit(body, ifd1_at);
  Buffer out{'E', 'x', 'i', 'f', 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A camera JPEG whose APP1 is `app1`, with the picture itself after it.
Buffer camera_jpeg(const Buffer& app1) { return jpeg({.entropy_bytes = 4000, .app1 = app1}); }

Bytes bytes(const Buffer& buffer) { return {buffer.data(), buffer.size()}; }

TEST(ExifThumbnail, FindsTheIfd1ThumbnailOfACameraJpeg) {
  const Buffer thumbnail = small_jpeg();
  const Buffer file = camera_jpeg(exif_app1("Canon", "Canon EOS R5", thumbnail));
  const auto found = find_exif_thumbnail(bytes(file));
  ASSERT_TRUE(found);
  EXPECT_EQ(Buffer(found->jpeg.begin(), found->jpeg.end()), thumbnail);
  EXPECT_EQ(found->orientation, 1);
  EXPECT_EQ(exif_thumbnail_file(*found), thumbnail);
}

TEST(ExifThumbnail, FindsItAfterAJfifSegment) {
  const Buffer thumbnail = small_jpeg();
  const Buffer picture = camera_jpeg(exif_body({}, thumbnail));
  // SOI, APP0 "JFIF", then the rest of the camera file.
  Buffer file{0xFF, 0xD8};
  const Buffer app0 = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0});
  file.insert(file.end(), app0.begin(), app0.end());
  // Leaves out the picture's own FF D8, as file already has one. The finder must step over APP0 by
  // its length to reach the Exif segment.
  file.insert(file.end(), picture.begin() + 2, picture.end());
  const auto found = find_exif_thumbnail(bytes(file));
  ASSERT_TRUE(found);
  EXPECT_EQ(Buffer(found->jpeg.begin(), found->jpeg.end()), thumbnail);
}

TEST(ExifThumbnail, CarriesATurnedPicturesOrientationIntoTheThumbnailFile) {
  const Buffer thumbnail = small_jpeg();
  const Buffer file = camera_jpeg(exif_body({short_value(0x0112, 6)}, thumbnail));
  const auto found = find_exif_thumbnail(bytes(file));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->orientation, 6);

  const Buffer standalone = exif_thumbnail_file(*found);
  // The thumbnail's own segments follow the added APP1 unchanged.
  ASSERT_GT(standalone.size(), thumbnail.size());
  // The 38-byte head replaces the thumbnail's FF D8, so the file grows by 36 bytes and everything
  // after those two must match.
  EXPECT_TRUE(std::equal(thumbnail.begin() + 2, thumbnail.end(), standalone.end() - (thumbnail.size() - 2)));
  // An independent EXIF reader sees the orientation in the file.
  auto image = Exiv2::ImageFactory::open(standalone.data(), standalone.size());
  image->readMetadata();
  const auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  ASSERT_NE(it, image->exifData().end());
  EXPECT_EQ(it->toLong(), 6);
}

TEST(ExifThumbnail, AnswersNothingForFilesWithoutAUsableThumbnail) {
  const Buffer thumbnail = small_jpeg();
  const auto set32 = [](Buffer& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const Buffer with_thumbnail = camera_jpeg(exif_app1("Nikon", "Z 9", thumbnail));
  struct Case {
    std::string name;
    Buffer file;
  };
  // With an empty IFD0 the link to IFD1 sits at 8 + 2 = 10: a 0 there ends the chain, and an 8
  // leads back to IFD0.
  const std::vector<Case> cases = {
      {"not a JPEG", Buffer{'I', 'I', 42, 0, 8, 0, 0, 0}},
      {"no EXIF segment", jpeg({})},
      {"APP1 that is not Exif", camera_jpeg(Buffer{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0})},
      {"no IFD1", camera_jpeg(exif_body({}, thumbnail, [&](Buffer& b, std::size_t) { set32(b, 8 + 2, 0); }))},
      {"IFD1 pointing back at IFD0",
       camera_jpeg(exif_body({}, thumbnail, [&](Buffer& b, std::size_t) { set32(b, 8 + 2, 8); }))},
      {"thumbnail beyond the segment", camera_jpeg(exif_body({}, thumbnail, [&](Buffer& b, std::size_t ifd1) {
         // This offset is itself in range; it is the thumbnail's length that then runs past the
         // stream.
         set32(b, ifd1 + 2 + 12 + 8, static_cast<std::uint32_t>(b.size() - 10));
       }))},
      {"thumbnail that is not a JPEG",
       camera_jpeg(exif_body({}, Buffer{'P', 'N', 'G', 0, 1, 2, 3, 4}))},
      {"huge entry count", camera_jpeg(exif_body({}, thumbnail, [](Buffer& b, std::size_t) {
         // A count of 65535 asks for 786420 bytes of entries, more than a segment can hold.
         b[8] = 0xFF;
         b[9] = 0xFF;
       }))},
      {"head cut inside the segment", Buffer(with_thumbnail.begin(), with_thumbnail.begin() + 100)},
      {"picture data before any EXIF", [&] {
         // A start of scan right after SOI, the camera's segments after it.
         Buffer out{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
         out.insert(out.end(), with_thumbnail.begin() + 2, with_thumbnail.end());
         return out;
       }()},
  };
  for (const Case& c : cases) EXPECT_FALSE(find_exif_thumbnail(bytes(c.file))) << c.name;
  EXPECT_FALSE(find_exif_thumbnail({}));
}

}  // namespace
}  // namespace loupewise::preview
