#include "proofing/proofing_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

TEST(BaseUrlTest, AcceptsServiceOriginsAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://proof.example.com", "https://proof.example.com"},
      {"  https://Proof.Example.com:8443/ ", "https://proof.example.com:8443"},
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"http://127.4.5.6", "http://127.4.5.6"},
      {"http://localhost:9000/", "http://localhost:9000"},
      {"http://[::1]:8787", "http://[::1]:8787"},
      {"http://proof.example.com", nullptr},
      {"http://192.168.1.10:8787", nullptr},
      {"ftp://proof.example.com", nullptr},
      {"proof.example.com", nullptr},
      {"https://proof.example.com/app", nullptr},
      {"https://proof.example.com/?next=1", nullptr},
      {"https://proof.example.com/#top", nullptr},
      {"https://ana:secret@proof.example.com", nullptr},
      {"https://", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto valid = validate_base_url(c.text);
    if (c.expected) {
      ASSERT_TRUE(valid) << valid.error();
      EXPECT_EQ(*valid, c.expected);
    } else {
      ASSERT_FALSE(valid);
      EXPECT_FALSE(valid.error().empty());
    }
  }
}

TEST(BaseUrlTest, OriginDropsTheSlash) {
  EXPECT_EQ(base_url_origin("https://proof.example.com:8443"), "https://proof.example.com:8443");
  EXPECT_EQ(base_url_origin("http://127.0.0.1:8787/"), "http://127.0.0.1:8787");
}

TEST(ProofingSettingsFileTest, RoundTripsAndFallsBackToDefaults) {
  loupewise::testing::TempDir dir;
  const auto file = dir.path() / "proofing.json";
  EXPECT_EQ(load_proofing_settings(file).base_url, kDefaultProofingBaseUrl);

  ASSERT_TRUE(save_proofing_settings(file, {"https://proof.example.com", "ana@example.com"}));
  const ProofingSettings loaded = load_proofing_settings(file);
  EXPECT_EQ(loaded.base_url, "https://proof.example.com");
  EXPECT_EQ(loaded.email, "ana@example.com");

  for (const char* text : {"not json", R"({"baseUrl": "http://proof.example.com", "email": 7})"}) {
    SCOPED_TRACE(text);
    std::ofstream(file) << text;
    const ProofingSettings fallback = load_proofing_settings(file);
    EXPECT_EQ(fallback.base_url, kDefaultProofingBaseUrl);
    EXPECT_FALSE(fallback.email);
  }
}

}  // namespace
}  // namespace loupewise::shell
