#include "app/json_writer.h"

#include <charconv>
#include <cmath>

#include "app/json.h"

namespace loupewise {
namespace {

// True when every byte is printable ASCII other than the quote and the
// backslash: such text is its own JSON form.
bool is_plain(std::string_view text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  return true;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  if (is_plain(text)) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // Anything else takes the JSON library's own escaping and UTF-8 repair.
  out += json_text(Json(std::string(text)));
}

void append_json_number(std::string& out, double value) {
  // Whole numbers of up to 15 digits print exactly as integers; the rest
  // take the library's shortest round-trip form.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    append_json_number(out, static_cast<long long>(value));
    out += ".0";
    return;
  }
  out += json_text(Json(value));
}

void append_json_number(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace loupewise
