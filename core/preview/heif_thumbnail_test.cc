#include "preview/heif_thumbnail.h"

#include <gtest/gtest.h>

#include <string>

#include "preview/camera_files_test_support.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;
using namespace std::string_literals;

TEST(HeifThumbnail, TheExifThumbnailIsThePreviewAndAFileWithoutOneHasNone) {
  ScratchFolder dir;
  const Buffer thumbnail = jpeg({.entropy_bytes = 300, .seed = 9});
  write_file(dir.path() / "with.HEIC", heif_with_exif(exif_app1("Canon", "Canon EOS R5", thumbnail)));
  write_file(dir.path() / "without.heic", heif_with_exif(exif_app1_rated(3)));
  write_file(dir.path() / "not.heic", jpeg({.entropy_bytes = 300}));

  EXPECT_TRUE(is_heif_file(dir.path() / "with.HEIC"));
  EXPECT_FALSE(is_heif_file(dir.path() / "not.heic"));
  EXPECT_FALSE(is_heif_file(dir.path() / "gone.heic"));

  auto found = heif_exif_thumbnail(dir.path() / "with.HEIC");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, thumbnail);
  EXPECT_EQ(heif_exif_thumbnail(dir.path() / "without.heic").error(), "No JPEG thumbnail in HEIF");
  EXPECT_TRUE(heif_exif_thumbnail(dir.path() / "gone.heic").error().starts_with("Cannot read HEIF: "));
}

}  // namespace
}  // namespace loupewise::preview
