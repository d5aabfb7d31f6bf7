#include "url_schemes.h"

#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "answer_store.h"
#include "preview/exif_thumbnail.h"

namespace loupewise::shell {
namespace {

constexpr char kAppScheme[] = "app";
constexpr char kAssetScheme[] = "asset";
constexpr char kAnswerScheme[] = "ipc";
constexpr char kHost[] = "localhost";

void register_scheme(const char* name, QWebEngineUrlScheme::Flags flags) {
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(flags);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// Answers `job` with the file at `path` (a resource or a file on disk),
// streamed by the web engine; the file belongs to the job.
void reply_with_file(QWebEngineUrlRequestJob* job, const QString& path) {
  QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* file = new QFile(path, job);
  if (!file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  job->reply(content_type_for(path), file);
}

bool is_read(const QWebEngineUrlRequestJob* job) {
  return job->requestMethod() == "GET" || job->requestMethod() == "HEAD";
}

}  // namespace

void register_url_schemes() {
  register_scheme(kAppScheme, QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                                  QWebEngineUrlScheme::CorsEnabled);
  register_scheme(kAssetScheme,
                  QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::CorsEnabled);
  register_scheme(kAnswerScheme,
                  QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::CorsEnabled);
}

void install_url_scheme_handlers(QWebEngineProfile& profile, AnswerStore& answers) {
  profile.installUrlSchemeHandler(kAppScheme, new AppSchemeHandler(":/frontend", &profile));
  profile.installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(&profile));
  profile.installUrlSchemeHandler(kAnswerScheme, new AnswerSchemeHandler(answers, &profile));
}

QString asset_file_path(const QUrl& url) {
  QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  if (encoded.startsWith('/')) encoded.remove(0, 1);
  QByteArray raw = QByteArray::fromPercentEncoding(encoded);
  if (raw.isEmpty() || raw.contains('\0')) return {};
  if (!raw.startsWith('/')) raw.prepend('/');
  return QFile::decodeName(raw);
}

QByteArray exif_thumbnail_of(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = file.read(preview::kExifThumbnailHead);
  const auto found = preview::find_exif_thumbnail(
      {reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size())});
  if (!found) return {};
  const std::vector<std::uint8_t> bytes = preview::exif_thumbnail_file(*found);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString app_resource_path(const QUrl& url, const QString& root) {
  QString path = url.path();
  if (path.isEmpty() || path == "/") path = "/index.html";
  if (!path.startsWith('/') || path.split('/').contains("..")) return {};
  return root + path;
}

QByteArray content_type_for(const QString& path) {
  static const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(path);
  QByteArray name = type.name().toLatin1();
  if (type.inherits("text/plain") || name == "application/javascript" || name == "application/json")
    name += "; charset=utf-8";
  return name;
}

AppSchemeHandler::AppSchemeHandler(QString resource_root, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), resource_root_(std::move(resource_root)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!is_read(job) || job->requestUrl().host() != kHost) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  reply_with_file(job, app_resource_path(job->requestUrl(), resource_root_));
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!is_read(job) || job->requestUrl().host() != kHost) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString path = asset_file_path(job->requestUrl());
  if (job->requestUrl().query() == QLatin1String("thumbnail")) {
    // A file without a thumbnail is served whole, as without the query.
    if (QByteArray thumbnail = exif_thumbnail_of(path); !thumbnail.isEmpty()) {
      auto* buffer = new QBuffer(job);
      buffer->setData(std::move(thumbnail));
      buffer->open(QIODevice::ReadOnly);
      job->reply("image/jpeg", buffer);
      return;
    }
  }
  reply_with_file(job, path);
}

}  // namespace loupewise::shell
