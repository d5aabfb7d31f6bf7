/*
 * Checks which links checked_link() lets through and what reason it gives for the others, then
 * that open_link() records instead of opening when given a file. The refusal tables pair a link
 * with a fragment of its reason, and expect_refused() runs them, so a link refused by the wrong
 * rule fails too.
 */
#include "services/opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <span>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

// Each link is refused with a reason that contains its text.
void expect_refused(std::span<const std::pair<const char*, const char*>> refused) {
  for (const auto& [link, why] : refused) {
    auto checked = checked_link(link);
    ASSERT_FALSE(checked) << link;
    EXPECT_THAT(checked.error(), ::testing::HasSubstr(why)) << link;
  }
}

TEST(Opener, OpensOnlyWebAndMailLinks) {
  for (const char* link : {"https://loupewise.example/help?topic=a#b", "http://127.0.0.1:8080/", "HTTPS://Example.COM",
                           "mailto:feedback@loupewise.example", "mailto:a@b.example?subject=Hi%20there"})
    EXPECT_TRUE(checked_link(link)) << link;

  // The scheme is tested before the host. A web link with a space in its host is not a valid QUrl,
  // so it gets the scheme message although it starts with https, while the single-slash link is
  // valid and fails for its empty host.
  const std::pair<const char*, const char*> refused[] = {
      {"file:///etc/passwd", "only http, https and mailto"},
      {"javascript:alert(1)", "only http, https and mailto"},
      {"ftp://files.example/x", "only http, https and mailto"},
      {"loupewise.example/help", "only http, https and mailto"},
      {"/usr/bin/xterm", "only http, https and mailto"},
      {"", "only http, https and mailto"},
      {"https://", "no host"},
      {"http:/relative", "no host"},
      {"mailto:", "no address"},
      {"https://exa mple.com", "only http, https and mailto"},
      {" javascript:alert(1)", "only http, https and mailto"},
  };
  expect_refused(refused);
}

TEST(Opener, MailLinksCarryOnlyASubjectAndABody) {
  for (const char* link : {"mailto:a@b.example?subject=Culling%20notes&body=Three%20keeps",
                           "mailto:a@b.example?SUBJECT=Hi&Body=x", "mailto:a@b.example?subject=",
                           "mailto:a@b.example?%73ubject=encoded%20name", "mailto:a@b.example,c@d.example?body=x"})
    EXPECT_TRUE(checked_link(link)) << link;

  // Parameter names are compared after percent-decoding and lowercasing: "%61ttach" is refused as
  // "attach", just as "%73ubject" passes above as "subject". The message keeps the link's own
  // capitals, as in "ATTACH". The first bad name is the one reported, so "cc" hides the "attach"
  // after it. An encoded "%3F" decodes to "?" inside the address and is caught there.
  const std::pair<const char*, const char*> refused[] = {
      {"mailto:a@b.example?attach=/etc/passwd", "only subject and body, not \"attach\""},
      {"mailto:a@b.example?subject=x&attach=file:///home/me/.ssh/id_ed25519", "not \"attach\""},
      {"mailto:a@b.example?ATTACH=/etc/passwd", "not \"ATTACH\""},
      {"mailto:a@b.example?Attachment=/etc/passwd", "not \"Attachment\""},
      {"mailto:a@b.example?%61ttach=/etc/passwd", "not \"attach\""},
      {"mailto:a@b.example?cc=c@d.example&attach=/etc/passwd", "not \"cc\""},
      {"mailto:a@b.example?body=x&bcc=c@d.example", "not \"bcc\""},
      {"mailto:a@b.example?subject=x&=y", "not \"\""},
      {"mailto:a@b.example%3Fattach=/etc/passwd", "the address carries parameters"},
      {"mailto:a@b.example#attach=/etc/passwd", "no fragment"},
      {"mailto:?subject=x", "no address"},
  };
  expect_refused(refused);
}

TEST(Opener, RecordsLinksInsteadOfOpeningThemWhenTestsAskForIt) {
  testing::qt_test_app();
  loupewise::testing::TempDir dir;
  const QString record = QString::fromStdString((dir.path() / "opened").string());
  ASSERT_TRUE(open_link("https://loupewise.example/a b", record));
  // The check comes before the recording, so this link must leave nothing in the file. The exact
  // comparison below proves it, and also that the space is written as "%20".
  EXPECT_FALSE(open_link("file:///etc/passwd", record));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "https://loupewise.example/a%20b\n");
}

}  // namespace
}  // namespace loupewise::shell
