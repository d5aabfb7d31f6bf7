#include "web/url_schemes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <cerrno>
#include <expected>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "web/answer_store.h"
#include "web/asset_access.h"
#include "web/cell_answer.h"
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

// Answers `job` with the front-end resource at `path`, streamed by the web
// engine; the file belongs to the job.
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

QByteArray content_type_of(const QMimeType& type) {
  QByteArray name = type.name().toLatin1();
  if (type.inherits("text/plain") || name == "application/javascript" || name == "application/json")
    name += "; charset=utf-8";
  return name;
}

AssetAnswer failure(QWebEngineUrlRequestJob::Error error) { return {error, {}, nullptr}; }

// The EXIF thumbnail of the JPEG `file` holds from its current position, as
// a file of its own; empty when it has none.
QByteArray exif_thumbnail_of(QIODevice& file) {
  const QByteArray head = file.read(preview::kExifThumbnailHead);
  const auto found = preview::find_exif_thumbnail(
      {reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size())});
  if (!found) return {};
  const std::vector<std::uint8_t> bytes = preview::exif_thumbnail_file(*found);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The regular file at `path`, opened for reading; an error for anything
// else. O_NONBLOCK keeps the open itself from waiting on a FIFO or device.
std::expected<std::unique_ptr<QFile>, QWebEngineUrlRequestJob::Error> open_regular_file(const QString& path) {
  if (path.isEmpty()) return std::unexpected(QWebEngineUrlRequestJob::UrlNotFound);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(errno == EACCES || errno == EPERM ? QWebEngineUrlRequestJob::RequestDenied
                                                             : QWebEngineUrlRequestJob::UrlNotFound);
  struct stat info = {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::unexpected(QWebEngineUrlRequestJob::UrlNotFound);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::unexpected(QWebEngineUrlRequestJob::RequestFailed);
  }
  return file;
}

std::unique_ptr<QIODevice> buffer_of(QByteArray bytes) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(std::move(bytes));
  buffer->open(QIODevice::ReadOnly);
  return buffer;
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

void install_url_scheme_handlers(QWebEngineProfile& profile, AnswerStore& answers, const AssetAccess& access,
                                 preview::CellPictures* cells) {
  profile.installUrlSchemeHandler(kAppScheme, new AppSchemeHandler(":/frontend", &profile));
  profile.installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(&profile, &access, cells));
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

AssetAnswer answer_asset(const QString& path, bool thumbnail) {
  auto opened = open_regular_file(path);
  if (!opened) return failure(opened.error());
  std::unique_ptr<QFile> file = std::move(*opened);
  if (thumbnail) {
    // A file without a thumbnail is served whole, as without the query.
    if (QByteArray bytes = exif_thumbnail_of(*file); !bytes.isEmpty()) return {{}, "image/jpeg", buffer_of(std::move(bytes))};
    if (!file->seek(0)) return failure(QWebEngineUrlRequestJob::RequestFailed);
  }
  // The type comes from the name and the open file, never from opening the
  // path again.
  const QByteArray type = content_type_of(QMimeDatabase().mimeTypeForFileNameAndData(path, file.get()));
  if (!file->seek(0)) return failure(QWebEngineUrlRequestJob::RequestFailed);
  if (file->size() > kAssetReadAhead) return {{}, type, std::move(file)};
  QByteArray bytes = file->readAll();
  if (file->error() != QFileDevice::NoError) return failure(QWebEngineUrlRequestJob::RequestFailed);
  return {{}, type, buffer_of(std::move(bytes))};
}

AssetAnswer answer_thumbnail(preview::CellPictures* cells, const QString& path) {
  {
    auto opened = open_regular_file(path);
    if (!opened) return failure(opened.error());
    QFile& file = **opened;
    if (QByteArray bytes = exif_thumbnail_of(file); !bytes.isEmpty()) return {{}, "image/jpeg", buffer_of(std::move(bytes))};
    if (cells && file.size() > kWholeThumbnailBytes) {
      AssetAnswer cell = answer_cell(cells, path, kFilmstripCell);
      if (cell.body) return cell;
    }
  }
  return answer_asset(path, false);
}

QString app_resource_path(const QUrl& url, const QString& root) {
  QString path = url.path();
  if (path.isEmpty() || path == "/") path = "/index.html";
  if (!path.startsWith('/') || path.split('/').contains("..")) return {};
  return root + path;
}

QByteArray content_type_for(const QString& path) { return content_type_of(QMimeDatabase().mimeTypeForFile(path)); }

AppSchemeHandler::AppSchemeHandler(QString resource_root, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), resource_root_(std::move(resource_root)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!is_read(job) || job->requestUrl().host() != kHost) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString path = app_resource_path(job->requestUrl(), resource_root_);
  reply_with_file(job, path);
}

AssetSchemeHandler::AssetSchemeHandler(QObject* parent, const AssetAccess* access, preview::CellPictures* cells)
    : QWebEngineUrlSchemeHandler(parent), access_(access), cells_(cells), cell_workers_(preview::cell_worker_count()) {
  workers_.setMaxThreadCount(4);
}

void AssetSchemeHandler::answer(const QUrl& url, std::function<void(AssetAnswer)> done, Cancelled cancelled) {
  const QString path = asset_file_path(url);
  const bool thumbnail = url.query() == QLatin1String("thumbnail");
  const auto fit = fit_request_of(url);
  const auto cell = cell_request_of(url);
  auto hand_on = [this, done = std::move(done)](AssetAnswer made) {
    auto answer = std::make_shared<AssetAnswer>(std::move(made));
    if (answer->body) answer->body->moveToThread(thread());
    QMetaObject::invokeMethod(this, [answer, done] { done(std::move(*answer)); }, Qt::QueuedConnection);
  };
  if (cell) {
    cell_workers_.submit([this, path, cell, hand_on] { hand_on(answer_cell(cells_, served_path(path), *cell)); },
                         std::move(cancelled));
    return;
  }
  if (thumbnail && cells_) {
    // Its fallback makes a picture: it waits with the cells, after the viewer's work.
    cell_workers_.submit([this, path, hand_on] { hand_on(answer_thumbnail(cells_, served_path(path))); },
                         std::move(cancelled));
    return;
  }
  workers_.start([this, path, thumbnail, fit, hand_on] {
    hand_on(fit ? answer_fitted_asset(renditions_, served_path(path), *fit) : answer_asset(served_path(path), thumbnail));
  });
}

QString AssetSchemeHandler::served_path(const QString& path) const {
  if (!access_) return path;
  const auto served = access_->servable(QFile::encodeName(path).toStdString());
  return served ? QFile::decodeName(served->c_str()) : QString();
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (!is_read(job) || job->requestUrl().host() != kHost) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // The web engine deletes a job whose request is cancelled meanwhile (the
  // page scrolled on): work not yet started for it is then dropped.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  QObject::connect(job, &QObject::destroyed, [cancelled] { cancelled->store(true); });
  answer(
      job->requestUrl(),
      [job = QPointer<QWebEngineUrlRequestJob>(job)](AssetAnswer answer) {
        if (!job) return;
        if (!answer.body) return job->fail(answer.error);
        QIODevice* body = answer.body.release();
        body->setParent(job);
        job->reply(answer.content_type, body);
      },
      cancelled);
}

}  // namespace loupewise::shell
