#include "proofing/proofing_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

TEST(BaseUrlTest, AcceptsServiceOriginsAndSaysWhatIsWrongWithEverythingElse) {
  struct Case {
    const char* text;
    std::expected<std::string, std::string> answer;
  };
  const auto refused = [](const char* message) { return std::unexpected<std::string>(message); };
  const Case cases[] = {
      {"https://proof.example.com", "https://proof.example.com"},
      {"  https://Proof.Example.com:8443/ ", "https://proof.example.com:8443"},
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"http://127.4.5.6", "http://127.4.5.6"},
      {"http://localhost:9000/", "http://localhost:9000"},
      {"http://[::1]:8787", "http://[::1]:8787"},
      {"http://proof.example.com",
       refused("Use https:// for a service on another machine; plain http:// is only for this machine")},
      {"http://192.168.1.10:8787",
       refused("Use https:// for a service on another machine; plain http:// is only for this machine")},
      {"ftp://proof.example.com",
       refused("\"ftp://\" is not a web address: use https:// (or http:// for a service on this machine)")},
      {"proof.example.com", refused("The address must start with https:// (for example https://proof.example.com)")},
      {"https//proof.example.com", refused("The address must start with http:// or https://")},
      {"https:proof.example.com", refused("The address must start with http:// or https://")},
      {"https://proof.example.com:99999", refused("The port must be a number from 1 to 65535")},
      {"https://proof.example.com:80a", refused("The port must be a number from 1 to 65535")},
      {"https://proof example.com",
       refused("The host name \"proof example.com\" may hold only letters, digits, dots and hyphens (no spaces)")},
      {"https://proof.example.com/app", refused("The address must not have a path, query or fragment beyond \"/\"")},
      {"https://proof.example.com/?next=1", refused("The address must not have a path, query or fragment beyond \"/\"")},
      {"https://proof.example.com/#top", refused("The address must not have a path, query or fragment beyond \"/\"")},
      {"https://ana:secret@proof.example.com", refused("The address must not carry a user name or password")},
      {"https://", refused("The address names no host")},
      {"", refused("Enter the address of the proofing service")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(validate_base_url(c.text), c.answer);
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
