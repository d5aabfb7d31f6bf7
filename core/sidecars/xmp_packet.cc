#include "sidecars/xmp_packet.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "preview/exiv2_setup.h"

namespace loupewise::sidecars {
namespace {

constexpr const char* kRating = "Xmp.xmp.Rating";
constexpr const char* kLabel = "Xmp.xmp.Label";
constexpr long kRejectStars = -1;
// This app's own record of the rating it wrote.
constexpr const char* kNamespace = "http://ns.loupewise.app/xmp/1.0/";
constexpr const char* kOurFlag = "Xmp.loupewise.Flag";
constexpr const char* kOurStars = "Xmp.loupewise.Stars";
constexpr const char* kOurLabel = "Xmp.loupewise.ColorLabel";

constexpr std::array<std::pair<ColorLabel, std::string_view>, 5> kLabelNames{{
    {ColorLabel::Red, "Red"},
    {ColorLabel::Yellow, "Yellow"},
    {ColorLabel::Green, "Green"},
    {ColorLabel::Blue, "Blue"},
    {ColorLabel::Purple, "Purple"},
}};

// What a sidecar text is made of when nothing is left in it.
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

void prepare_namespace() {
  preview::prepare_exiv2();
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpProperties::registerNs(kNamespace, "loupewise"); });
}

std::expected<Exiv2::XmpData, std::string> decode(std::string_view text) {
  if (auto ok = check_sidecar_text(text); !ok) return std::unexpected(ok.error());
  prepare_namespace();
  Exiv2::XmpData data;
  if (text.empty()) return data;
  try {
    if (Exiv2::XmpParser::decode(data, std::string(text)) != 0) return std::unexpected("not XMP that can be read");
  } catch (const Exiv2::AnyError& e) {
    return std::unexpected(std::string("not XMP that can be read: ") + e.what());
  }
  return data;
}

std::optional<long> number_in(const Exiv2::XmpData& data, const char* key) {
  auto it = data.findKey(Exiv2::XmpKey(key));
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

std::optional<std::string> text_in(const Exiv2::XmpData& data, const char* key) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it == data.end()) return std::nullopt;
  return it->toString();
}

void erase(Exiv2::XmpData& data, const char* key) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it != data.end()) data.erase(it);
}

std::optional<ColorLabel> label_named(std::string_view name) {
  for (const auto& [label, text] : kLabelNames)
    if (text == name) return label;
  return std::nullopt;
}

// A label this app sets and takes away: a colour or the maybe label.
bool is_our_label(const std::optional<std::string>& label, const XmpSidecarPrefs& prefs) {
  return label && (label_named(*label) || (prefs.maybe_label && *label == *prefs.maybe_label));
}

// The editors' properties for `rating`: each mapped from the flag when the
// photo has no value of its own for it.
struct EditorProperties {
  std::optional<long> stars;
  std::optional<std::string> label;
  bool operator==(const EditorProperties&) const = default;
};

EditorProperties editor_properties(const PhotoRating& r, const XmpSidecarPrefs& prefs) {
  EditorProperties p;
  if (r.stars > 0) p.stars = r.stars;
  else if (r.flag == RatingTag::Keep) p.stars = prefs.keep_stars;
  else if (r.flag == RatingTag::Reject) p.stars = kRejectStars;
  if (r.label != ColorLabel::None) p.label = std::string(xmp_label_name(r.label));
  else if (r.flag == RatingTag::Maybe && prefs.maybe_label) p.label = *prefs.maybe_label;
  return p;
}

// The editors' properties as `data` holds them, a label only when it is ours.
EditorProperties editor_properties_in(const Exiv2::XmpData& data, const XmpSidecarPrefs& prefs) {
  EditorProperties p{number_in(data, kRating), text_in(data, kLabel)};
  if (!is_our_label(p.label, prefs)) p.label.reset();
  return p;
}

// The exact rating this app wrote into `data`, if it holds one.
std::optional<PhotoRating> our_record_in(const Exiv2::XmpData& data) {
  auto flag = text_in(data, kOurFlag);
  if (!flag) return std::nullopt;
  auto tag = parse_rating_tag(*flag);
  auto stars = checked_stars(number_in(data, kOurStars).value_or(0));
  auto label = parse_color_label(text_in(data, kOurLabel).value_or("none"));
  if (!tag || !stars || !label) return std::nullopt;
  return PhotoRating{*tag, *stars, *label};
}

// The rating a RAW editor shows for these properties.
PhotoRating as_editors_show(const Exiv2::XmpData& data, const XmpSidecarPrefs& prefs) {
  PhotoRating r;
  const auto stars = number_in(data, kRating);
  const auto label = text_in(data, kLabel);
  if (stars && *stars > 0) r.stars = static_cast<int>(std::min<long>(*stars, kMaxStars));
  if (label)
    if (auto named = label_named(*label)) r.label = *named;
  if (stars) r.flag = rating_tag_for_stars(*stars, prefs);
  if (r.flag == RatingTag::None && label && prefs.maybe_label && *label == *prefs.maybe_label) r.flag = RatingTag::Maybe;
  return r;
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

std::string_view xmp_label_name(ColorLabel label) {
  for (const auto& [l, text] : kLabelNames)
    if (l == label) return text;
  return {};
}

std::expected<std::string, std::string> merge_rating(std::string_view existing, const PhotoRating& rating,
                                                     const XmpSidecarPrefs& prefs) {
  auto data = decode(existing);
  if (!data) return std::unexpected(data.error());
  const EditorProperties props = editor_properties(rating, prefs);
  const auto before = our_record_in(*data);
  const auto stars_there = number_in(*data, kRating);
  // Stars another program gave that already count as a keep stay for a keep
  // without stars of its own; stars this app wrote are its own to replace.
  const bool ours_there = before && editor_properties(*before, prefs).stars == stars_there;
  const bool keep_stars_there = rating.flag == RatingTag::Keep && rating.stars == 0 && stars_there && !ours_there &&
                                rating_tag_for_stars(*stars_there, prefs) == RatingTag::Keep;
  if (!keep_stars_there) {
    if (props.stars) (*data)[kRating] = std::to_string(*props.stars);
    else erase(*data, kRating);
  }
  if (props.label) {
    (*data)[kLabel] = *props.label;
  } else if (auto label = text_in(*data, kLabel)) {
    // Only a label this app wrote (the maybe label, or the colour its record
    // names) is taken away; an editor's stays.
    if ((prefs.maybe_label && *label == *prefs.maybe_label) ||
        (before && before->label != ColorLabel::None && *label == xmp_label_name(before->label)))
      erase(*data, kLabel);
  }
  if (rating.empty()) {
    for (const char* key : {kOurFlag, kOurStars, kOurLabel}) erase(*data, key);
  } else {
    (*data)[kOurFlag] = std::string(to_text(rating.flag));
    (*data)[kOurStars] = std::to_string(rating.stars);
    (*data)[kOurLabel] = std::string(to_text(rating.label));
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

std::expected<PhotoRating, std::string> rating_in_sidecar(std::string_view text, const XmpSidecarPrefs& prefs) {
  auto data = decode(text);
  if (!data) return std::unexpected(data.error());
  if (auto ours = our_record_in(*data); ours && editor_properties_in(*data, prefs) == editor_properties(*ours, prefs))
    return *ours;
  return as_editors_show(*data, prefs);
}

}  // namespace loupewise::sidecars
