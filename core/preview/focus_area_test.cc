#include "preview/focus_area.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

}  // namespace
}  // namespace loupewise::preview
