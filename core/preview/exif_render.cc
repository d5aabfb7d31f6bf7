/*
 * Turns one TagValue into display text, or into a number for first_unsigned. The other TagValue
 * functions pick out the types and values they have a special form for and hand the rest to
 * render_generic, which switches on the TIFF type and reads the member of TagValue which that type
 * fills. Floating-point results are written by render_double, and ASCII values are cut up by
 * ascii_strings. Nothing is shared between calls.
 */
#include "preview/exif_render.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace loupewise::preview {
namespace {

std::string without_nul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// The strings of an ASCII value: split at NULs, the empty string after a
// final NUL dropped.
std::vector<std::string_view> ascii_strings(std::string_view bytes) {
  // The pieces are views, so the bytes passed in must outlive them. "one\0two\0" gives one, two
  // and an empty piece that the last step drops; "Canon\0\0" keeps one empty string, and empty
  // input gives none.
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    std::size_t nul = bytes.find('\0', from);
    if (nul == std::string_view::npos) {
      out.push_back(bytes.substr(from));
      break;
    }
    out.push_back(bytes.substr(from, nul - from));
    from = nul + 1;
  }
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // As unsigned char a byte above 0x7F stays positive, so 0xE9 takes the hex branch and its halves
  // 14 and 9 index kHex.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string text_rule(std::string_view bytes) {
  std::string out;
  bool first = true;
  for (auto s : ascii_strings(bytes)) {
    if (!first) out += ", ";
    first = false;
    append_quoted(out, s);
  }
  return out;
}

template <typename T, typename Render>
std::string joined(const std::vector<T>& items, Render render) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += render(items[i]);
  }
  return out;
}

double ratio(std::pair<std::int64_t, std::int64_t> r) {
  // A zero denominator is let through: the division gives inf for 1/0, -inf for -1/0 and NaN for
  // 0/0, which render_double writes as words.
  return static_cast<double>(r.first) / static_cast<double>(r.second);
}

std::string generic(const TagValue& value) {
  switch (value.type) {
    case TiffType::Ascii:
      return text_rule(value.bytes);
    case TiffType::Undefined: {
      std::vector<unsigned char> bytes(value.bytes.begin(), value.bytes.end());
      return joined(bytes, [](unsigned char b) { return std::to_string(b); });
    }
    case TiffType::Rational:
    case TiffType::SRational:
      return joined(value.rationals,
                    [](auto r) { return std::to_string(r.first) + "/" + std::to_string(r.second); });
    case TiffType::Float:
    case TiffType::Double:
      return joined(value.reals, render_double);
    default:
      return joined(value.integers, [](std::int64_t v) { return std::to_string(v); });
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// YYYY:MM:DD HH:MM:SS in the first 19 characters.
bool is_exif_date_time(std::string_view s) {
  if (s.size() < 19) return false;
  for (std::size_t i = 0; i < 19; ++i) {
    char want = (i == 4 || i == 7 || i == 13 || i == 16) ? ':' : i == 10 ? ' ' : '0';
    if (want == '0' ? !is_digit(s[i]) : s[i] != want) return false;
  }
  return true;
}

}  // namespace

std::string render_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // In fixed notation the largest doubles take 309 digits and the tiniest under 330 characters, so
  // 400 is enough and result.ec is not consulted.
  char buf[400];
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, result.ptr);
}

std::string render_generic(const TagValue& value) { return without_nul(generic(value)); }

std::string render_exposure_time(const TagValue& value) {
  if (value.type == TiffType::Rational && !value.rationals.empty()) {
    auto [n, d] = value.rationals.front();
    // 1/250 becomes "1/" plus 250. A zero n must not be the divisor here; 0/1 also fails n >= d
    // below and so ends in the generic form.
    if (n < d && n != 0) return without_nul("1/" + render_double(static_cast<double>(d) / static_cast<double>(n)));
    if (n >= d) return without_nul(render_double(ratio({n, d})));
  }
  return render_generic(value);
}

std::string render_decimal(const TagValue& value) {
  if (value.type == TiffType::Rational || value.type == TiffType::SRational)
    return without_nul(joined(value.rationals, [](auto r) { return render_double(ratio(r)); }));
  return render_generic(value);
}

std::string render_date_time(const TagValue& value) {
  if (value.type == TiffType::Ascii) {
    auto strings = ascii_strings(value.bytes);
    if (!strings.empty()) {
      std::string_view s = strings.front();
      if (s == "                   " || s == "    :  :     :  :  ") return "unknown";
      if (is_exif_date_time(s)) {
        std::string out(s.substr(0, 19));
        // Only the date colons change; the time keeps its own.
        out[4] = '-';
        out[7] = '-';
        return out;
      }
    }
  }
  return render_generic(value);
}

std::optional<std::uint32_t> first_unsigned(const TagValue& value) {
  bool unsigned_int = value.type == TiffType::Byte || value.type == TiffType::Short || value.type == TiffType::Long;
  if (!unsigned_int || value.integers.empty()) return std::nullopt;
  // The accepted types are unsigned and at most 32 bits wide, so the cast keeps their value.
  return static_cast<std::uint32_t>(value.integers.front());
}

}  // namespace loupewise::preview
