#include "ingest/name_template.h"

#include <gtest/gtest.h>

namespace loupewise::ingest {
namespace {

NameFields fields() {
  NameFields f;
  f.time = {2026, 3, 1, 9, 5, 7};
  f.job = "Wedding Smith";
  f.camera = "Canon EOS R5";
  f.card = "EOS_DIGITAL";
  f.stem = "IMG_0042";
  f.sequence = 7;
  f.sequence_width = 4;
  return f;
}

TEST(NameTemplate, EveryTokenFillsIn) {
  struct Case {
    std::string tmpl;
    std::string folder;
  } cases[] = {
      {"{YYYY}", "2026"},
      {"{YY}", "26"},
      {"{MM}", "03"},
      {"{DD}", "01"},
      {"{hh}{mm}{ss}", "090507"},
      {"{YYYY-MM-DD}", "2026-03-01"},
      {"{YYYYMMDD}-{hhmmss}", "20260301-090507"},
      {"{job}", "Wedding Smith"},
      {"{camera}", "Canon EOS R5"},
      {"{card}", "EOS_DIGITAL"},
      {"{YYYY}/{YYYY-MM-DD} {job}", "2026/2026-03-01 Wedding Smith"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(check_template(c.tmpl, false)) << c.tmpl;
    EXPECT_EQ(expand_folder(c.tmpl, fields()), c.folder) << c.tmpl;
  }
  struct FileCase {
    std::string tmpl;
    std::string stem;
  } file_cases[] = {
      {"{name}", "IMG_0042"},
      {"{number}", "0042"},
      {"{seq}", "0007"},
      {"{YYYYMMDD}_{seq}_{camera}", "20260301_0007_Canon EOS R5"},
      {"{job}-{name}", "Wedding Smith-IMG_0042"},
  };
  for (const auto& c : file_cases) {
    ASSERT_TRUE(check_template(c.tmpl, true)) << c.tmpl;
    EXPECT_EQ(expand_file_stem(c.tmpl, fields()), c.stem) << c.tmpl;
  }
}

TEST(NameTemplate, SequenceWidthAndStart) {
  NameFields f = fields();
  f.sequence = 123456;
  f.sequence_width = 3;
  EXPECT_EQ(expand_file_stem("{seq}", f), "123456");  // never cut
  f.sequence = 0;
  f.sequence_width = 6;
  EXPECT_EQ(expand_file_stem("s{seq}", f), "s000000");
}

TEST(NameTemplate, EmptyValuesLeaveNoEmptyNames) {
  NameFields f = fields();
  f.job.clear();
  f.camera.clear();
  EXPECT_EQ(expand_folder("{YYYY}/{YYYY-MM-DD} {job}", f), "2026/2026-03-01");
  EXPECT_EQ(expand_folder("{camera}/{YYYY}", f), "_/2026");
  EXPECT_EQ(expand_file_stem("{camera}", f), "IMG_0042");
  f.stem = "DSC";  // no digits
  EXPECT_EQ(expand_file_stem("{number}", f), "DSC");
}

TEST(NameTemplate, ValuesCannotAddFoldersOrRefusedCharacters) {
  NameFields f = fields();
  f.job = "../../etc";
  f.camera = "EOS:R5 \"mk2\"/?*";
  f.card = "..";
  EXPECT_EQ(expand_folder("{job}", f), ".._.._etc");
  EXPECT_EQ(expand_folder("{camera}", f), "EOS_R5 _mk2____");
  EXPECT_EQ(expand_folder("{card}/x", f), "_/x");
  f.job = "trailing dots...  ";
  EXPECT_EQ(expand_folder("{job}", f), "trailing dots");
}

TEST(NameTemplate, BadTemplatesAreRefusedWithTheReason) {
  struct Case {
    std::string tmpl;
    bool file_name;
    std::string message;
  } cases[] = {
      {"", false, "The folder template is empty"},
      {"/abs/{YYYY}", false, "The folder template must be a relative path"},
      {"{YYYY}/../x", false, "The folder template must not hold \".\" or \"..\""},
      {"{YYYY}//x", false, "The folder template has an empty folder name"},
      {"{year}", false, "Unknown token {year} in the folder template"},
      {"{name}", false, "Unknown token {name} in the folder template"},
      {"{YYYY", false, "Unclosed { in the folder template"},
      {"a}b", false, "Unopened } in the folder template"},
      {"{YYYY}:{MM}", false, "The folder template holds a character some drives refuse: ':' (not allowed: \" * : < > ? \\ |)"},
      {"a/{name}", true, "The file-name template must not hold '/'"},
      {"{name}?", true, "The file-name template holds a character some drives refuse: '?' (not allowed: \" * : < > ? \\ |)"},
  };
  for (const auto& c : cases) {
    auto checked = check_template(c.tmpl, c.file_name);
    ASSERT_FALSE(checked) << c.tmpl;
    EXPECT_EQ(checked.error(), c.message);
  }
}

TEST(NameTemplate, NamesTheDestinationWouldRefuse) {
  EXPECT_FALSE(refused_name("2026/2026-03-01 Job/IMG_1.CR3"));
  EXPECT_TRUE(refused_name(std::string(255, 'a')) == std::nullopt);
  auto too_long = refused_name("2026/" + std::string(256, 'a') + ".CR3");
  ASSERT_TRUE(too_long);
  EXPECT_NE(too_long->find("longer than 255 bytes"), std::string::npos);
  // 86 three-byte characters are 258 bytes: bytes count, not characters.
  std::string wide;
  for (int i = 0; i < 86; ++i) wide += "\xe5\x86\x99";
  EXPECT_TRUE(refused_name(wide));
  EXPECT_TRUE(refused_name("a/../b"));
  EXPECT_TRUE(refused_name("a\\b"));
  EXPECT_TRUE(refused_name("a\x01" "b"));
}

TEST(CaptureTime, ReadsTheReaderAndCatalogueForms) {
  EXPECT_EQ(parse_capture_time("2026-03-01 09:05:07"), (CaptureTime{2026, 3, 1, 9, 5, 7}));
  EXPECT_EQ(parse_capture_time("2026-03-01T09:05:07"), (CaptureTime{2026, 3, 1, 9, 5, 7}));
  for (const char* bad : {"unknown", "", "0000-00-00 00:00:00", "2026-13-01 09:05:07", "\"2026:03:01\""})
    EXPECT_FALSE(parse_capture_time(bad)) << bad;
  EXPECT_EQ(capture_time_text({2026, 3, 1, 9, 5, 7}), "2026-03-01T09:05:07");
}

}  // namespace
}  // namespace loupewise::ingest
