// Proofs within the upload limit, made from real JPEGs.
#include "proofing/proof_jpeg.h"

#include <gtest/gtest.h>

#include "preview/jpeg_rendition.h"
#include "tests/jpeg_test_support.h"

namespace loupewise::proofing {
namespace {

using testing::make_jpeg;

TEST(ProofWithin, ASmallJpegGoesAsItIs) {
  const std::string jpeg = make_jpeg(400, 300, 1, 40);
  ASSERT_LE(jpeg.size(), kProofByteLimit);
  auto proof = proof_within(jpeg);
  ASSERT_TRUE(proof) << proof.error();
  EXPECT_EQ(*proof, jpeg);
}

TEST(ProofWithin, ALargeJpegIsReEncodedWithinTheLimitAtScreenSize) {
  const std::string jpeg = make_jpeg(3000, 2000, 2, 255);
  ASSERT_GT(jpeg.size(), kProofByteLimit);
  auto proof = proof_within(jpeg);
  ASSERT_TRUE(proof) << proof.error();
  EXPECT_LE(proof->size(), kProofByteLimit);
  auto picture = preview::decode_scaled(*proof, 100000);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_LE(std::max(picture->width, picture->height), kProofLongSide);
  EXPECT_NEAR(picture->width * 2.0 / picture->height, 3.0, 0.01);
}

TEST(ProofWithin, AnImpossibleLimitGivesTheSmallestAttemptAndStopsAboveTheSmallestSide) {
  const std::string jpeg = make_jpeg(1200, 900, 3, 255);
  auto proof = proof_within(jpeg, 2000);
  ASSERT_TRUE(proof) << proof.error();
  EXPECT_LT(proof->size(), jpeg.size());
  auto picture = preview::decode_scaled(*proof, 100000);
  ASSERT_TRUE(picture);
  EXPECT_GE(std::min(picture->width, picture->height), 320 * 85 / 100);
}

TEST(ProofWithin, BytesThatAreNotAJpegAreRefused) {
  for (const std::string bytes : {std::string(), std::string("GIF89a not a jpeg"), std::string("\xff\xd8\xff\xe0 cut", 9)}) {
    auto proof = proof_within(bytes);
    ASSERT_FALSE(proof) << bytes;
    EXPECT_TRUE(proof.error().starts_with("The photo's preview is not a usable JPEG")) << proof.error();
  }
}

}  // namespace
}  // namespace loupewise::proofing
