#include "bridge/decode.h"

#include <algorithm>

#include "app/records.h"

namespace loupewise {
namespace {

// A path with a NUL inside would be cut short at it by the system, naming
// another file than the one given.
constexpr std::string_view kNulInPath = "a path must not contain a NUL character";

bool has_nul(const Json& text) { return text.get_ref<const std::string&>().find('\0') != std::string::npos; }

// Returns the decoded value or a short reason.
std::expected<Json, std::string> decode_value(ArgType type, const Json* value) {
  const bool absent = value == nullptr || value->is_null();
  switch (type) {
    case ArgType::OptStr:
      if (absent) return Json(nullptr);
      [[fallthrough]];
    case ArgType::Str:
      if (absent) return std::unexpected("missing required key");
      if (!value->is_string()) return std::unexpected("expected a string");
      return *value;
    case ArgType::Path: {
      auto text = decode_value(ArgType::Str, value);
      if (text && has_nul(*text)) return std::unexpected(std::string(kNulInPath));
      return text;
    }
    case ArgType::OptInt:
      if (absent) return Json(nullptr);
      [[fallthrough]];
    case ArgType::Int: {
      if (absent) return std::unexpected("missing required key");
      auto n = as_int32(*value);
      if (!n) return std::unexpected("expected a 32-bit integer");
      return Json(*n);
    }
    case ArgType::OptStrList:
      if (absent) return Json(nullptr);
      [[fallthrough]];
    case ArgType::StrList:
      if (absent) return std::unexpected("missing required key");
      if (!value->is_array()) return std::unexpected("expected an array of strings");
      for (const auto& item : *value)
        if (!item.is_string()) return std::unexpected("expected an array of strings");
      return *value;
    case ArgType::PathList: {
      auto texts = decode_value(ArgType::StrList, value);
      if (texts && std::ranges::any_of(*texts, has_nul)) return std::unexpected(std::string(kNulInPath));
      return texts;
    }
    case ArgType::RatingPairs:
      if (absent) return std::unexpected("missing required key");
      if (!value->is_array()) return std::unexpected("expected an array of [asset id, rating] pairs");
      for (const auto& item : *value)
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string())
          return std::unexpected("expected an array of [asset id, rating] pairs");
      return *value;
    case ArgType::StarPairs:
      if (absent) return std::unexpected("missing required key");
      if (!value->is_array()) return std::unexpected("expected an array of [asset id, stars] pairs");
      for (const auto& item : *value)
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !as_int32(item[1]))
          return std::unexpected("expected an array of [asset id, stars] pairs");
      return *value;
    case ArgType::AnyValue:
      return absent ? Json(nullptr) : *value;
    case ArgType::Object:
      if (absent) return std::unexpected("missing required key");
      if (!value->is_object()) return std::unexpected("expected an object");
      return *value;
    case ArgType::Preferences: {
      if (absent) return std::unexpected("missing required key");
      auto prefs = preferences_from_json(*value);
      if (!prefs) return std::unexpected(prefs.error());
      return to_json(*prefs);
    }
    case ArgType::Binding: {
      if (absent) return std::unexpected("missing required key");
      auto binding = binding_from_json(*value);
      if (!binding) return std::unexpected(binding.error());
      return to_json(*binding);
    }
  }
  return std::unexpected("unsupported argument type");
}

}  // namespace

std::expected<Json, std::string> decode_arguments(const CommandSpec& spec, const Json& args) {
  Json decoded = Json::object();
  for (const ArgSpec& arg : spec.args) {
    const Json* value = nullptr;
    if (args.is_object()) {
      auto it = args.find(arg.key);
      if (it != args.end()) value = &*it;
    }
    auto result = decode_value(arg.type, value);
    if (!result)
      return std::unexpected("invalid args `" + std::string(arg.key) + "` for command `" + std::string(spec.name) +
                             "`: " + result.error());
    decoded[std::string(arg.key)] = std::move(*result);
  }
  return decoded;
}

}  // namespace loupewise
