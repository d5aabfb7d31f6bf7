#pragma once
// Screen-sized pictures for the viewer: the asset scheme answers
//   asset://localhost/<path>?fit=<width>x<height>
// with the file's JPEG scaled down to fit inside width × height device
// pixels once turned upright (never enlarged), made with the shell's JPEG
// codec and kept in a small in-memory cache. A picture that already fits,
// and a file that is not a JPEG, are served as they are. The file on disk
// is never changed.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/one_making.h"
#include "preview/file_identity.h"

namespace loupewise::shell {

struct AssetAnswer;

// The largest side a fit may ask for.
inline constexpr int kLargestFit = 16384;

// The box a rendition must fit in, in device pixels.
struct Fit {
  int width = 0;
  int height = 0;
  auto operator<=>(const Fit&) const = default;
};

// The fit an asset URL asks for: nothing without a "fit" query item; an
// error for anything but one "<width>x<height>" of whole numbers from 1 to
// kLargestFit written without sign or leading zero.
std::optional<std::expected<Fit, std::string>> fit_request_of(const QUrl& url);

// What a rendition request answers with: the bytes and their content type.
struct Rendition {
  QByteArray content_type;
  QByteArray bytes;
};

// A rendition's cache key: the file as it is on disk (a changed file gets
// a new key) and the fit.
struct RenditionKey {
  preview::FileIdentity file;
  Fit fit;
  auto operator<=>(const RenditionKey&) const = default;
};

using RenditionResult = std::expected<std::shared_ptr<const Rendition>, QWebEngineUrlRequestJob::Error>;

// The recently made renditions, least recently used dropped first, bounded
// in bytes and in entries; a rendition larger than a quarter of the byte
// bound is handed out but not kept. The default bounds keep a few hundred
// viewer-sized renditions, so stepping back over a folder's photos serves
// them again instead of decoding their previews once more. Safe to use from several threads: two
// requests for the same key while it is being made wait for the one make.
class RenditionCache {
 public:
  explicit RenditionCache(std::size_t max_bytes = 32 * 1024 * 1024, std::size_t max_entries = 512);

  // The rendition for `key`: kept, being made by another thread, or made by
  // `make` now. A failed make is handed to its waiters and not kept.
  RenditionResult get_or_make(const RenditionKey& key, const std::function<RenditionResult()>& make);

  // The bytes of the renditions kept.
  std::size_t bytes() const;

 private:
  struct Entry {
    RenditionKey key;
    std::shared_ptr<const Rendition> rendition;
  };
  void keep(const RenditionKey& key, std::shared_ptr<const Rendition> rendition);

  const std::size_t max_bytes_;
  const std::size_t max_entries_;
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // newest first
  std::map<RenditionKey, std::list<Entry>::iterator> index_;
  OneMaking<RenditionKey, RenditionResult> making_;
  std::size_t bytes_ = 0;
};

// The answer for the file at `path` fitted to `fit` (or the error of a
// malformed fit, UrlInvalid), through `cache`. The file is opened as
// answer_asset opens it, so a missing path or anything but a regular file is
// UrlNotFound. Decodes, so it runs off the GUI thread.
AssetAnswer answer_fitted_asset(RenditionCache& cache, const QString& path, const std::expected<Fit, std::string>& fit);

}  // namespace loupewise::shell
