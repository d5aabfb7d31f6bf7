#pragma once
// The JSON value used on the command bridge: objects keep their insertion
// order so records come out with their fields in declaration order.
#include <nlohmann/json.hpp>

namespace loupewise {
using Json = nlohmann::ordered_json;
}  // namespace loupewise

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace loupewise {

// The value as a signed 32-bit integer when it is a JSON integer within that
// range; strings, fractions and out-of-range numbers give nothing.
inline std::optional<std::int32_t> as_int32(const Json& value) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(hi)) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

// The one-line JSON text of `value`, as it goes to the page, on a request
// line or in an HTTP answer. A string holding invalid UTF-8 never makes the
// writing fail: each bad byte sequence becomes U+FFFD.
inline std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
inline std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The deepest nesting of arrays and objects a JSON text from outside the
// process (a bridge request, a service call, a request line) may hold.
// Nothing the program exchanges comes near it; far deeper values would
// exhaust the stack of the code that copies or writes them.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses a JSON text from outside the process. Fails with a short reason
// when the text is not valid JSON or nests arrays and objects deeper than
// `max_depth`; the parse stops at the first container past the limit.
inline std::expected<Json, std::string> parse_json_depth_limited(std::string_view text,
                                                                 std::size_t max_depth = kMaxJsonDepth) {
  // Thrown from the parser's callback to stop it; caught right here.
  struct TooDeep {};
  Json value;
  try {
    value = Json::parse(
        text,
        [max_depth](int depth, Json::parse_event_t event, Json&) {
          // `depth` counts the containers around the one that starts.
          const bool opens =
              event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
          if (opens && static_cast<std::size_t>(depth) >= max_depth) throw TooDeep{};
          return true;
        },
        /*allow_exceptions=*/false);
  } catch (const TooDeep&) {
    return std::unexpected("the JSON nests deeper than " + std::to_string(max_depth) + " levels");
  }
  if (value.is_discarded()) return std::unexpected(std::string("the text is not valid JSON"));
  return value;
}

}  // namespace loupewise
