#include "web/proof_rendition.h"

#include <QUrlQuery>

#include <algorithm>


#include "preview/exif_thumbnail.h"
#include "proofing/proof_jpeg.h"

namespace loupewise::shell {
namespace {

constexpr char kProofPrefix[] = "/proof/";
constexpr std::size_t kRecentPictures = 3;

std::optional<int> whole_number(const QUrlQuery& query, const char* key) {
  bool ok = false;
  const int value = query.queryItemValue(key).toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<std::expected<ProofRequest, std::string>> proof_request_of(const QUrl& url) {
  const QString path = url.path();
  const QUrlQuery query(url);
  if (!path.startsWith(kProofPrefix) || !query.hasQueryItem("max")) return std::nullopt;
  ProofRequest request;
  request.asset_id = path.mid(int(std::size(kProofPrefix)) - 1).toStdString();
  const auto max = whole_number(query, "max");
  const auto quality = whole_number(query, "quality");
  if (request.asset_id.empty() || request.asset_id.find('/') != std::string::npos)
    return std::unexpected("The proof address names no photo");
  if (!max || *max < 1) return std::unexpected("The proof size must be a whole number of pixels above 0");
  if (!quality || *quality < 1 || *quality > 100) return std::unexpected("The proof quality must be from 1 to 100");
  request.max_long_side = *max;
  request.quality = *quality;
  return request;
}

ProofRenderer::ProofRenderer(ProofSourceLookup lookup) : lookup_(std::move(lookup)) {}

std::expected<std::string, std::string> ProofRenderer::render(const ProofRequest& request) {
  auto picture = picture_for(request);
  if (!picture) return std::unexpected(picture.error());
  {
    std::lock_guard lock(mutex_);
    for (const auto& cached : recent_)
      if (cached.picture == *picture)
        if (auto found = cached.encoded.find(request.quality); found != cached.encoded.end()) return *found->second;
  }
  auto encoded = encode_jpeg(**picture, request.quality);
  if (!encoded) return encoded;
  auto kept = std::make_shared<const std::string>(*encoded);
  std::lock_guard lock(mutex_);
  for (auto& cached : recent_)
    if (cached.picture == *picture) cached.encoded.emplace(request.quality, std::move(kept));
  return encoded;
}

std::expected<std::shared_ptr<const Picture>, std::string> ProofRenderer::picture_for(const ProofRequest& request) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
      if (it->asset_id != request.asset_id || it->max_long_side != request.max_long_side) continue;
      recent_.splice(recent_.begin(), recent_, it);
      return recent_.front().picture;
    }
  }
  // Decoded outside the lock, so proofs of different photos are made side by side.
  auto source = lookup_(request.asset_id);
  if (!source) return std::unexpected(source.error());
  auto bytes = proofing::read_preview_file(*source);
  if (!bytes) return std::unexpected(bytes.error());
  const preview::Bytes head(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                            std::min(bytes->size(), preview::kExifThumbnailHead));
  auto decoded = decode_scaled(*bytes, request.max_long_side, preview::jpeg_orientation(head));
  if (!decoded) return std::unexpected("The photo's preview is not a usable JPEG: " + decoded.error());
  auto picture = std::make_shared<const Picture>(std::move(*decoded));
  std::lock_guard lock(mutex_);
  recent_.push_front({request.asset_id, request.max_long_side, picture, {}});
  if (recent_.size() > kRecentPictures) recent_.pop_back();
  return picture;
}

}  // namespace loupewise::shell
