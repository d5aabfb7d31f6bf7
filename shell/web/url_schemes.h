#pragma once
// The two URL schemes of the web view:
//   app://localhost/…    the built front end, from the resources compiled
//                        into the executable ("/" is index.html);
//   asset://localhost/<percent-encoded absolute path>
//                        a regular local file the library knows (see
//                        asset_access.h), with its MIME type; only
//                        pages of app:// may load it; with the query
//                        "thumbnail", the small picture a JPEG holds in its
//                        EXIF block instead, when it has one. The file is
//                        opened and read on a worker thread, so a slow disk
//                        or a file that never answers (a FIFO, a device)
//                        never holds up the window;
//   asset://localhost/<path>?fit=<width>x<height>
//                        the file's picture scaled to fit (see
//                        fit_rendition.h);
//   asset://localhost/<path>?cell=<long side>
//                        the grid cell's picture of a preview (see
//                        cell_answer.h), made on low-priority workers of
//                        its own, latest request first;
//   ipc://localhost/<token>
//                        a large command answer, once (see AnswerStore).
#include <QIODevice>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <memory>

#include "app/latest_first_pool.h"
#include "preview/cell_picture.h"
#include "web/fit_rendition.h"

class QWebEngineProfile;


namespace loupewise::shell {

class AnswerStore;
class AssetAccess;

// Declares the schemes to the web engine. Must run before the QApplication
// is created.
void register_url_schemes();

// Serves the schemes in `profile`, large answers from `answers`, files
// that `access` allows, cell pictures from `cells` (none without the
// preview engine).
void install_url_scheme_handlers(QWebEngineProfile& profile, AnswerStore& answers, const AssetAccess& access,
                                 preview::CellPictures* cells);

// The file an asset URL names: the percent-decoded path after the host,
// read as an absolute path. Empty when the URL names no file.
QString asset_file_path(const QUrl& url);

// What an asset request answers: an error, or a content type and a body
// open for reading.
struct AssetAnswer {
  QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
  QByteArray content_type;
  std::unique_ptr<QIODevice> body;
};

// Files up to this size are read whole before the answer; a larger one is
// handed over open, and the web engine reads it piece by piece.
inline constexpr qint64 kAssetReadAhead = 16 * 1024 * 1024;

// The answer for the file at `path`; with `thumbnail`, the EXIF thumbnail of
// a JPEG that holds one (see preview/exif_thumbnail.h), else the whole file.
// The file is opened without blocking and only a regular file is served: a
// missing path, a folder, a FIFO, a device or a socket is UrlNotFound. It may
// wait on a slow disk, so it runs off the GUI thread.
AssetAnswer answer_asset(const QString& path, bool thumbnail);

// Above this size a JPEG without an EXIF thumbnail is not handed to the web
// engine whole for a filmstrip picture: decoding a camera-sized picture for a
// small cell would take the page's time while the user steps.
inline constexpr qint64 kWholeThumbnailBytes = 512 * 1024;
// The cell picture size a filmstrip picture is made at then.
inline constexpr int kFilmstripCell = 160;

// The filmstrip picture of the file at `path`: its EXIF thumbnail; without
// one, a JPEG over kWholeThumbnailBytes is answered by its kFilmstripCell
// cell picture from `cells` (none: the whole file), anything else whole, as
// answer_asset. Decodes, so it runs off the GUI thread.
AssetAnswer answer_thumbnail(preview::CellPictures* cells, const QString& path);

// The resource of the front end an app URL names (under `root`, e.g.
// ":/frontend"), or empty when the URL leaves it.
QString app_resource_path(const QUrl& url, const QString& root);

// The content type to answer for `path`, with a UTF-8 charset for text.
QByteArray content_type_for(const QString& path);

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AppSchemeHandler(QString resource_root, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QString resource_root_;
};

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  // Serves the files `access` allows (without it, in tests of the answers,
  // any file) and cell pictures from `cells`.
  explicit AssetSchemeHandler(QObject* parent = nullptr, const AssetAccess* access = nullptr,
                              preview::CellPictures* cells = nullptr);

  // Works out the answer for the asset `url` on a worker thread and hands it
  // to `done` on the handler's thread. A cell picture whose request is
  // `cancelled` before a worker takes it is not made and `done` not called.
  void answer(const QUrl& url, std::function<void(AssetAnswer)> done, Cancelled cancelled = nullptr);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  // The file to open for `path`; empty when it may not be served.
  QString served_path(const QString& path) const;

  const AssetAccess* access_;
  preview::CellPictures* cells_;
  RenditionCache renditions_;
  QThreadPool workers_;  // finishes its tasks before the handler goes away
  // Cells never take the workers of the viewer's pictures.
  LatestFirstPool cell_workers_;
};

}  // namespace loupewise::shell
