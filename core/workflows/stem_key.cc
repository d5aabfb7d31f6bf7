#include "workflows/stem_key.h"

#include <unicode/ustring.h>

#include <algorithm>

#include "app/paths.h"
#include "workflows/file_names.h"

namespace loupewise {
namespace {

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Runs an ICU conversion that reports the length it needs: first into a
// buffer of `guess` units, then once more when that was too small.
template <typename Unit, typename Convert>
bool convert_with_retry(std::basic_string<Unit>& out, std::int32_t guess, Convert convert) {
  out.resize(static_cast<std::size_t>(std::max(guess, 1)));
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t needed = convert(out.data(), static_cast<std::int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(needed));
    status = U_ZERO_ERROR;
    needed = convert(out.data(), static_cast<std::int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(needed));
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  // File names are nearly always ASCII; they need no trip through UTF-16.
  if (is_ascii(text)) return ascii_lower(text);
  std::string valid = lossy_utf8(text);
  const auto valid_len = static_cast<std::int32_t>(valid.size());

  std::u16string wide;
  bool ok = convert_with_retry(wide, valid_len, [&](UChar* dest, std::int32_t cap, UErrorCode* status) {
    std::int32_t len = 0;
    u_strFromUTF8(dest, cap, &len, valid.data(), valid_len, status);
    return len;
  });
  std::u16string lower;
  ok = ok && convert_with_retry(lower, static_cast<std::int32_t>(wide.size()) + 8,
                                [&](UChar* dest, std::int32_t cap, UErrorCode* status) {
                                  return u_strToLower(dest, cap, wide.data(),
                                                      static_cast<std::int32_t>(wide.size()), "", status);
                                });
  std::string out;
  ok = ok && convert_with_retry(out, static_cast<std::int32_t>(lower.size()) * 3,
                                [&](char* dest, std::int32_t cap, UErrorCode* status) {
                                  std::int32_t len = 0;
                                  u_strToUTF8(dest, cap, &len, lower.data(),
                                              static_cast<std::int32_t>(lower.size()), status);
                                  return len;
                                });
  // ICU fails only on resource exhaustion; ASCII lowering is the best left.
  return ok ? out : ascii_lower(valid);
}

std::string selection_stem_key(std::string_view name_or_path) {
  auto name = last_component(name_or_path);
  if (!name) return {};
  return unicode_lower(split_file_name(*name).stem);
}

std::string pair_stem_key(std::string_view file_name) {
  std::string_view stem = split_file_name(file_name).stem;
  for (std::string_view suffix : {"_edited", "-edit", "_final"})
    while (stem.ends_with(suffix)) stem.remove_suffix(suffix.size());
  return unicode_lower(stem);
}

}  // namespace loupewise
