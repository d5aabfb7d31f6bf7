#include "preview/focus_area.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace loupewise::preview {
namespace {

std::filesystem::path sample(const char* name) {
  const char* shared = std::getenv("LOUPEWISE_SHARED_DIR");
  return std::filesystem::path(shared ? shared : "") / "samples" / "formats" / name;
}

TEST(ReadFocusArea, FindsTheAfPointOfCanonAndNikonFiles) {
  if (!std::filesystem::exists(sample("Nikon.nef"))) GTEST_SKIP() << "no sample files in ../shared/samples";
  // Canon 1D Mark III: point 13 of 45 in focus, 112 × 168 of 3888 × 2592.
  auto canon = read_focus_area(sample("Canon1DmkIII.jpg").string());
  ASSERT_TRUE(canon);
  EXPECT_NEAR(canon->width, 112.0 / 3888, 1e-6);
  EXPECT_NEAR(canon->height, 168.0 / 2592, 1e-6);
  EXPECT_GT(canon->left, 0.0);
  EXPECT_LT(canon->left + canon->width, 1.0);
  // Nikon: the centre point.
  auto nikon = read_focus_area(sample("Nikon.nef").string());
  ASSERT_TRUE(nikon);
  EXPECT_NEAR(nikon->left + nikon->width / 2, 0.5, 1e-9);
  EXPECT_NEAR(nikon->top + nikon->height / 2, 0.5, 1e-9);
  // No point used, no maker notes, no file: none.
  EXPECT_FALSE(read_focus_area(sample("Canon.jpg").string()));
  EXPECT_FALSE(read_focus_area(sample("PNG.png").string()));
  EXPECT_FALSE(read_focus_area("/nonexistent/file.cr2"));
}

// A small JPEG of a Sony body whose maker notes hold `tags` (number → values).
std::filesystem::path sony_file(const std::filesystem::path& dir, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& tags) {
  auto path = dir / name;
  std::filesystem::copy_file(sample("Sony.jpg"), path, std::filesystem::copy_options::overwrite_existing);
  auto image = Exiv2::ImageFactory::open(path.string());
  image->readMetadata();
  Exiv2::ExifData data;
  data["Exif.Image.Make"] = "SONY";
  data["Exif.Image.Model"] = "ILCE-7M3";
  for (const auto& [key, value] : tags) {
    auto v = Exiv2::Value::create(Exiv2::unsignedShort);
    v->read(value);
    data.add(Exiv2::ExifKey("Exif.Sony2." + key), v.get());
  }
  image->setExifData(data);
  image->writeMetadata();
  return path;
}

TEST(ReadFocusArea, FindsTheFocalPlaneAfPointOfSonyFiles) {
  if (!std::filesystem::exists(sample("Sony.jpg"))) GTEST_SKIP() << "no sample files in ../shared/samples";
  auto dir = std::filesystem::temp_directory_path() / ("focus-area-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> tags;
    std::optional<std::pair<double, double>> centre;
  };
  const Case cases[] = {
      {"left third", {{"0x2026", "640 428"}, {"0x2027", "213 214"}}, std::pair{213.0 / 640, 0.5}},
      {"top right", {{"0x2026", "640 428"}, {"0x2027", "600 40"}}, std::pair{600.0 / 640, 40.0 / 428}},
      {"no point used", {{"0x2026", "640 428"}, {"0x2027", "0 0"}}, std::nullopt},
      {"outside the frame", {{"0x2026", "640 428"}, {"0x2027", "700 100"}}, std::nullopt},
      {"no frame", {{"0x2027", "320 214"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto area = read_focus_area(sony_file(dir, std::string(c.name) + ".jpg", c.tags).string());
    ASSERT_EQ(area.has_value(), c.centre.has_value()) << c.name;
    if (!area) continue;
    EXPECT_NEAR(area->left + area->width / 2, c.centre->first, 0.051) << c.name;
    EXPECT_NEAR(area->top + area->height / 2, c.centre->second, 0.051) << c.name;
    EXPECT_GE(area->left, 0.0) << c.name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace loupewise::preview
