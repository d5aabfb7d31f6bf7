// How EXIF values are written as display text, and the record's JSON form.
#include "preview/exif_render.h"

#include <gtest/gtest.h>

#include <limits>

#include "preview/exif_json.h"

namespace loupewise::preview {
namespace {

// These builders fill only the member of TagValue that the type uses. Callers write NULs with the
// s suffix, because a plain literal turned into a std::string would end at the first one.
TagValue ascii(std::string bytes) { return {.type = TiffType::Ascii, .bytes = std::move(bytes)}; }
TagValue urational(std::int64_t n, std::int64_t d) { return {.type = TiffType::Rational, .rationals = {{n, d}}}; }
TagValue srational(std::int64_t n, std::int64_t d) { return {.type = TiffType::SRational, .rationals = {{n, d}}}; }
TagValue integers(TiffType type, std::vector<std::int64_t> v) { return {.type = type, .integers = std::move(v)}; }

using namespace std::string_literals;

// Rows are best read against their neighbours: 10/4 is 2.5 as an unsigned exposure but stays 10/4
// as a signed one, and 0/1 stays generic while 0/0 passes n >= d and becomes NaN. "Canon\0" and
// "Canon\0\0" differ by an empty string, since only one is dropped at the end.
TEST(ExifRender, Table) {
  using Render = std::string (*)(const TagValue&);
  struct Case {
    const char* name;
    // One pointer type fits the renderers that take a TagValue; render_double takes a double, so
    // the table reaches it through them.
    Render render;
    TagValue value;
    std::string expected;
  } cases[] = {
      {"exposure 1/250", render_exposure_time, urational(1, 250), "1/250"},
      {"exposure 10/4", render_exposure_time, urational(10, 4), "2.5"},
      {"exposure 0/1 stays generic", render_exposure_time, urational(0, 1), "0/1"},
      {"exposure 10/1", render_exposure_time, urational(10, 1), "10"},
      {"exposure 3/10: 1/3.3333333333333335", render_exposure_time, urational(3, 10), "1/3.3333333333333335"},
      {"exposure 0/0", render_exposure_time, urational(0, 0), "NaN"},
      {"exposure signed: generic", render_exposure_time, srational(10, 4), "10/4"},
      {"exposure as SHORT: generic", render_exposure_time, integers(TiffType::Short, {30}), "30"},
      {"f-number 28/10", render_decimal, urational(28, 10), "2.8"},
      {"focal length 50/1", render_decimal, urational(50, 1), "50"},
      {"bias -2/3", render_decimal, srational(-2, 3), "-0.6666666666666666"},
      {"bias -1/3", render_decimal, srational(-1, 3), "-0.3333333333333333"},
      {"bias 1/0", render_decimal, srational(1, 0), "inf"},
      {"bias -1/0", render_decimal, srational(-1, 0), "-inf"},
      {"large value, no exponent", render_decimal, urational(4000000000, 1), "4000000000"},
      {"small value, no exponent", render_decimal, urational(1, 4000000000), "0.00000000025"},
      {"two rationals", render_decimal, {.type = TiffType::Rational, .rationals = {{18, 1}, {55, 10}}}, "18, 5.5"},
      {"decimal of a SHORT: generic", render_decimal, integers(TiffType::Short, {5}), "5"},
      {"date", render_date_time, ascii("2023:12:31 23:59:59\0"s), "2023-12-31 23:59:59"},
      {"date with more after 19 characters", render_date_time, ascii("2024:05:01 14:30:00.123\0"s),
       "2024-05-01 14:30:00"},
      {"blank date: spaces", render_date_time, ascii("                   \0"s), "unknown"},
      {"blank date: separators", render_date_time, ascii("    :  :     :  :  \0"s), "unknown"},
      {"date with dashes: text", render_date_time, ascii("2023-12-31 23:59:59\0"s), "\"2023-12-31 23:59:59\""},
      {"short date: text", render_date_time, ascii("2023:12:31\0"s), "\"2023:12:31\""},
      {"make with NUL", render_generic, ascii("Canon\0"s), "\"Canon\""},
      {"make with two NULs", render_generic, ascii("Canon\0\0"s), "\"Canon\", \"\""},
      {"make without NUL", render_generic, ascii("Canon"s), "\"Canon\""},
      {"quote, backslash, control and high bytes", render_generic, ascii("a\"b\\c\x01\x7f\xe9\0"s),
       "\"a\\\"b\\\\c\\x01\\x7f\\xe9\""},
      {"empty ASCII value", render_generic, ascii(""), ""},
      {"two strings", render_generic, ascii("one\0two\0"s), "\"one\", \"two\""},
      {"SHORT values", render_generic, integers(TiffType::Short, {1, 2, 3}), "1, 2, 3"},
      {"SLONG value", render_generic, integers(TiffType::SLong, {-5}), "-5"},
      {"undefined bytes", render_generic, {.type = TiffType::Undefined, .bytes = "\x01\xff"s}, "1, 255"},
      {"double", render_generic, {.type = TiffType::Double, .reals = {0.1, 2.0}}, "0.1, 2"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as all rows share one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.render(c.value), c.expected);
  }
}

TEST(ExifRender, RenderingsNeverHoldNul) {
  // A NUL inside the date part of a value that fails the date pattern comes
  // back escaped, never as a raw NUL.
  auto text = render_date_time(ascii("2023:1\x00:31"s));
  // The NUL splits the value into 2023:1 and :31. The first is shorter than 19 characters, so the
  // text rule quotes both and joins them with a comma, which leaves no NUL.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  // The sign of negative zero survives, as to_chars writes it.
  EXPECT_EQ(render_double(-0.0), "-0");
  EXPECT_EQ(render_double(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

// The stored type decides, not whether the number would fit: 400 is taken as SHORT but refused as
// SSHORT, as the rational 400/1 and as text.
TEST(ExifRender, IntegerFieldsOnlyFromUnsignedIntegers) {
  EXPECT_EQ(first_unsigned(integers(TiffType::Short, {400, 800})), 400u);
  // The largest 32-bit value is held as a 64-bit integer and must come through the cast unchanged.
  EXPECT_EQ(first_unsigned(integers(TiffType::Long, {4294967295})), 4294967295u);
  EXPECT_EQ(first_unsigned(integers(TiffType::Byte, {7})), 7u);
  EXPECT_EQ(first_unsigned(urational(400, 1)), std::nullopt);  // ISO stored as a rational
  EXPECT_EQ(first_unsigned(integers(TiffType::SShort, {400})), std::nullopt);
  // The right type with no values must not reach front(), which is undefined on an empty vector.
  EXPECT_EQ(first_unsigned(integers(TiffType::Short, {})), std::nullopt);
  EXPECT_EQ(first_unsigned(ascii("400\0"s)), std::nullopt);
}

// Compares the whole text, so a changed key set, order or spacing fails here. Unset fields appear
// as null, except camera_rating, which has no key at all; iso and width are JSON numbers, not
// strings.
TEST(ExifJson, CompactWithKeysInByteOrder) {
  ExtractedExif record;
  // The value carries the quotes the text rule adds, so they show up escaped inside the JSON
  // string.
  record.camera_make = "\"Canon\"";
  record.shutter_speed = "1/250";
  record.iso = 400;
  record.width = 6000;
  EXPECT_EQ(exif_json_text("a-1", record),
            R"({"aperture":null,"asset_id":"a-1","camera_make":"\"Canon\"","camera_model":null,)"
            R"("capture_time":null,"exposure_compensation":null,"focal_length":null,"height":null,"iso":400,)"
            R"("lens_model":null,"original_file_name":null,"shutter_speed":"1/250","width":6000})");
}

}  // namespace
}  // namespace loupewise::preview
