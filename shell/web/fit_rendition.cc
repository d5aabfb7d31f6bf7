#include "web/fit_rendition.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <turbojpeg.h>

#include <algorithm>
#include <sys/stat.h>

#include "preview/exif_thumbnail.h"
#include "preview/jpeg_rendition.h"
#include "web/url_schemes.h"

namespace loupewise::shell {

using preview::decode_scaled;
using preview::encode_jpeg;
using preview::Picture;
namespace {

// Renditions are shown, not kept: a quality the eye cannot tell from the
// preview at the viewer's size.
constexpr int kRenditionQuality = 90;
// Larger files are not previews.
constexpr qint64 kLargestSource = 256ll * 1024 * 1024;

std::optional<int> side_of(const QString& text) {
  static const QRegularExpression digits("^[1-9][0-9]{0,4}$");
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int side = text.toInt();
  return side <= kLargestFit ? std::optional<int>(side) : std::nullopt;
}

// The picture size of the JPEG `bytes`, turned upright by `orientation`;
// nothing when they are not a JPEG.
std::optional<Fit> upright_size(const QByteArray& bytes, int orientation) {
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  const int failed = tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                                         &colorspace);
  tjDestroy(decoder);
  if (failed != 0 || width <= 0 || height <= 0) return std::nullopt;
  return orientation >= 5 && orientation <= 8 ? Fit{height, width} : Fit{width, height};
}

// The long side a `picture`-sized picture has once scaled to fit `box`,
// in whole pixels and never above it on either axis.
int fitted_long_side(Fit picture, Fit box) {
  const std::int64_t longest = std::max(picture.width, picture.height);
  const std::int64_t by_width = longest * box.width / picture.width;
  const std::int64_t by_height = longest * box.height / picture.height;
  return static_cast<int>(std::max<std::int64_t>(1, std::min(by_width, by_height)));
}

// The rendition of the file at `path` for `fit`, made now.
RenditionResult make_rendition(const QString& path, Fit fit) {
  AssetAnswer whole = answer_asset(path, false);
  if (!whole.body) return std::unexpected(whole.error);
  auto as_is = [&](QByteArray bytes) {
    return std::make_shared<const Rendition>(Rendition{whole.content_type, std::move(bytes)});
  };
  QByteArray bytes = whole.body->readAll();
  const preview::Bytes head(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            std::min<std::size_t>(bytes.size(), preview::kExifThumbnailHead));
  const int orientation = preview::jpeg_orientation(head);
  const auto size = upright_size(bytes, orientation);
  if (!size || (size->width <= fit.width && size->height <= fit.height)) return as_is(std::move(bytes));
  // A JPEG the codec cannot read whole is left to the web engine, which
  // shows what it can of it.
  auto picture = decode_scaled(std::string_view(bytes.constData(), bytes.size()), fitted_long_side(*size, fit),
                               orientation);
  if (!picture) return as_is(std::move(bytes));
  auto encoded = encode_jpeg(*picture, kRenditionQuality);
  if (!encoded) return as_is(std::move(bytes));
  return std::make_shared<const Rendition>(Rendition{"image/jpeg", QByteArray::fromStdString(*encoded)});
}

std::unique_ptr<QIODevice> buffer_of(const QByteArray& bytes) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

}  // namespace

std::optional<std::expected<Fit, std::string>> fit_request_of(const QUrl& url) {
  const QUrlQuery query(url);
  if (!query.hasQueryItem("fit")) return std::nullopt;
  const QStringList values = query.allQueryItemValues("fit");
  const QStringList sides = values.size() == 1 ? values.front().split('x') : QStringList();
  const auto width = sides.size() == 2 ? side_of(sides[0]) : std::nullopt;
  const auto height = sides.size() == 2 ? side_of(sides[1]) : std::nullopt;
  if (!width || !height)
    return std::unexpected("The fit must be <width>x<height> in whole pixels from 1 to " + std::to_string(kLargestFit));
  return Fit{*width, *height};
}

RenditionCache::RenditionCache(std::size_t max_bytes, std::size_t max_entries)
    : max_bytes_(max_bytes), max_entries_(max_entries) {}

RenditionResult RenditionCache::get_or_make(const RenditionKey& key, const std::function<RenditionResult()>& make) {
  // Kept renditions are looked up inside the one making, so a request that
  // comes just as another's rendition is kept finds it.
  return making_.run(
      key,
      [&]() -> RenditionResult {
        {
          std::lock_guard lock(mutex_);
          if (auto kept = index_.find(key); kept != index_.end()) {
            recent_.splice(recent_.begin(), recent_, kept->second);
            return kept->second->rendition;
          }
        }
        // Made outside the lock, so renditions of different files are made side by side.
        RenditionResult made = make();
        if (made) {
          std::lock_guard lock(mutex_);
          keep(key, *made);
        }
        return made;
      },
      std::unexpected(QWebEngineUrlRequestJob::RequestFailed));
}

void RenditionCache::keep(const RenditionKey& key, std::shared_ptr<const Rendition> rendition) {
  const std::size_t size = static_cast<std::size_t>(rendition->bytes.size());
  if (size > max_bytes_ / 4) return;
  recent_.push_front({key, std::move(rendition)});
  index_[key] = recent_.begin();
  bytes_ += size;
  while (bytes_ > max_bytes_ || recent_.size() > max_entries_) {
    bytes_ -= static_cast<std::size_t>(recent_.back().rendition->bytes.size());
    index_.erase(recent_.back().key);
    recent_.pop_back();
  }
}

std::size_t RenditionCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

AssetAnswer answer_fitted_asset(RenditionCache& cache, const QString& path, const std::expected<Fit, std::string>& fit) {
  if (!fit) return {QWebEngineUrlRequestJob::UrlInvalid, {}, nullptr};
  struct stat info = {};
  // Anything but a regular file gets answer_asset's own answer (a missing
  // path, a folder, a FIFO: not found); a file too large to be a preview is
  // served as it is, never read whole.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > kLargestSource)
    return answer_asset(path, false);
  // The key is taken before the file is read: a file that changes meanwhile
  // is made again on the next request, under its new identity.
  const RenditionKey key{preview::file_identity(path.toStdString(), info), *fit};
  auto made = cache.get_or_make(key, [&] { return make_rendition(path, *fit); });
  if (!made) return {made.error(), {}, nullptr};
  return {QWebEngineUrlRequestJob::NoError, (*made)->content_type, buffer_of((*made)->bytes)};
}

}  // namespace loupewise::shell
