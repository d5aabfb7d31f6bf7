#pragma once
// The JSON value used on the command bridge: objects keep their insertion
// order so records come out with their fields in declaration order.
#include <nlohmann/json.hpp>

namespace loupewise {
using Json = nlohmann::ordered_json;
}  // namespace loupewise

#include <cstdint>
#include <limits>
#include <optional>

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

}  // namespace loupewise
