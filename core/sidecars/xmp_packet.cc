#include "sidecars/xmp_packet.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>

#include "preview/exiv2_setup.h"

namespace loupewise::sidecars {
namespace {

constexpr const char* kRating = "Xmp.xmp.Rating";
constexpr const char* kLabel = "Xmp.xmp.Label";
constexpr long kRejectStars = -1;

// What a sidecar holds when nothing is left in it.
constexpr std::string_view kEmptyPacket =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n"
    "</x:xmpmeta>\n";

bool contains_ignoring_case(std::string_view text, std::string_view needle) {
  auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

std::expected<Exiv2::XmpData, std::string> decode(std::string_view text) {
  if (auto ok = check_sidecar_text(text); !ok) return std::unexpected(ok.error());
  preview::prepare_exiv2();
  Exiv2::XmpData data;
  if (text.empty()) return data;
  try {
    if (Exiv2::XmpParser::decode(data, std::string(text)) != 0) return std::unexpected("not XMP that can be read");
  } catch (const Exiv2::AnyError& e) {
    return std::unexpected(std::string("not XMP that can be read: ") + e.what());
  }
  return data;
}

std::optional<long> stars_in(const Exiv2::XmpData& data) {
  auto it = data.findKey(Exiv2::XmpKey(kRating));
  if (it == data.end()) return std::nullopt;
  // A rating may be written as "1" or "1.0"; anything else is no rating.
  try {
    std::string text = it->toString();
    std::size_t used = 0;
    double value = std::stod(text, &used);
    if (used == 0) return std::nullopt;
    return static_cast<long>(value);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> label_in(const Exiv2::XmpData& data) {
  auto it = data.findKey(Exiv2::XmpKey(kLabel));
  if (it == data.end()) return std::nullopt;
  return it->toString();
}

void erase(Exiv2::XmpData& data, const char* key) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it != data.end()) data.erase(it);
}

}  // namespace

std::expected<void, std::string> check_sidecar_text(std::string_view text) {
  if (text.size() > kMaxSidecarBytes)
    return std::unexpected("larger than " + std::to_string(kMaxSidecarBytes) + " bytes");
  // The XMP parser is never handed a document type: its entities could
  // expand without bound or name other files.
  if (contains_ignoring_case(text, "<!DOCTYPE") || contains_ignoring_case(text, "<!ENTITY"))
    return std::unexpected("holds a document type or entity declaration");
  return {};
}

std::expected<std::string, std::string> merge_rating(std::string_view existing, RatingTag tag,
                                                     const XmpSidecarPrefs& prefs) {
  auto data = decode(existing);
  if (!data) return std::unexpected(data.error());
  // The maybe label is ours to set and to take away; any other label stays.
  auto label = label_in(*data);
  if (label && prefs.maybe_label && *label == *prefs.maybe_label) erase(*data, kLabel);
  const auto stars = stars_in(*data);
  switch (tag) {
    case RatingTag::Keep:
      // Stars that already count as a keep stay as they are.
      if (!stars || rating_tag_for_stars(*stars, prefs) != RatingTag::Keep)
        (*data)[kRating] = std::to_string(prefs.keep_stars);
      break;
    case RatingTag::Reject: (*data)[kRating] = std::to_string(kRejectStars); break;
    case RatingTag::Maybe:
      erase(*data, kRating);
      if (prefs.maybe_label) (*data)[kLabel] = *prefs.maybe_label;
      break;
    case RatingTag::None: erase(*data, kRating); break;
  }
  if (data->empty()) return std::string(kEmptyPacket);
  std::string packet;
  try {
    if (Exiv2::XmpParser::encode(packet, *data,
                                 Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0)
      return std::unexpected("the XMP could not be written");
  } catch (const Exiv2::AnyError& e) {
    return std::unexpected(std::string("the XMP could not be written: ") + e.what());
  }
  return packet;
}

std::expected<RatingTag, std::string> rating_in_sidecar(std::string_view text, const XmpSidecarPrefs& prefs) {
  auto data = decode(text);
  if (!data) return std::unexpected(data.error());
  if (auto stars = stars_in(*data)) {
    RatingTag tag = rating_tag_for_stars(*stars, prefs);
    if (tag != RatingTag::None) return tag;
  }
  auto label = label_in(*data);
  if (label && prefs.maybe_label && *label == *prefs.maybe_label) return RatingTag::Maybe;
  return RatingTag::None;
}

}  // namespace loupewise::sidecars
