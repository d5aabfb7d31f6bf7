#pragma once
// The two URL schemes of the web view:
//   app://localhost/…    the built front end, from the resources compiled
//                        into the executable ("/" is index.html);
//   asset://localhost/<percent-encoded absolute path>
//                        any local file, streamed from disk with its MIME
//                        type; only pages of app:// may load it; with the
//                        query "thumbnail", the small picture a JPEG holds
//                        in its EXIF block instead, when it has one;
//   ipc://localhost/<token>
//                        a large command answer, once (see AnswerStore).
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace loupewise::shell {

class AnswerStore;

// Declares the schemes to the web engine. Must run before the QApplication
// is created.
void register_url_schemes();

// Serves the schemes in `profile`, large answers from `answers`.
void install_url_scheme_handlers(QWebEngineProfile& profile, AnswerStore& answers);

// The file an asset URL names: the percent-decoded path after the host,
// read as an absolute path. Empty when the URL names no file.
QString asset_file_path(const QUrl& url);

// The EXIF thumbnail of the JPEG at `path` as a file of its own (see
// preview/exif_thumbnail.h); empty when the file cannot be read or has none.
QByteArray exif_thumbnail_of(const QString& path);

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
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace loupewise::shell
