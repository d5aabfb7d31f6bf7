/*
 * Runs the two halves of an update, both asynchronous on the updater's thread. check() collects
 * the manifest in memory, verifies it and keeps a newer one in found_; download_and_install()
 * needs that and streams the executable into a FileReplacement while hashing it. Both feed their
 * reply through an Intake, which enforces the size limit, and settle the outcome when the reply
 * finishes. Only the final commit runs on a pool thread, and its result is queued back before
 * installing_ and found_ change.
 */
#include "updater/updater.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

#include <memory>

#include "app/logging.h"
#include "app_config.h"
#include "updater/executable_swap.h"
#include "updater/update_signature.h"

namespace loupewise::shell {
namespace {

constexpr qint64 kProgressIntervalMs = 100;

// The error of a finished reply, or none when it brought a success.
std::optional<std::string> transfer_error(QNetworkReply& reply, const std::string& what) {
  // The status is looked at first because its message says more than the general reply error. A
  // transfer that breaks off after a 200 is caught by the second test.
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300))
    return "The update server answered " + std::to_string(status.toInt()) + " " +
           reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString() + " for " + what;
  if (reply.error() != QNetworkReply::NoError)
    return "Could not reach the update server for " + what + ": " + reply.errorString().toStdString();
  return std::nullopt;
}

// Where the bytes of a transfer go as they arrive: at most `limit` of them
// are handed to `take`; past that, or when `take` fails, the transfer is
// aborted and `stopped` says why.
struct Intake {
  qint64 limit;
  std::string too_large;
  std::function<std::expected<void, std::string>(const QByteArray&)> take;
  qint64 received = 0;
  // Once set, nothing more is taken in, and the finished handler reports this text.
  std::optional<std::string> stopped;
};

// Moves what `reply` holds so far into `intake`.
void drain(QNetworkReply& reply, Intake& intake) {
  if (intake.stopped || reply.bytesAvailable() <= 0) return;
  // The limit is tested before anything is read, so `take` never sees bytes past it. With a limit
  // of 65536 and 65000 received, 536 more bytes pass and 537 stop the transfer.
  if (intake.received + reply.bytesAvailable() > intake.limit) {
    // Set before abort(), which emits finished(): that handler calls drain again and must find the
    // transfer already stopped.
    intake.stopped = intake.too_large;
    reply.abort();
    return;
  }
  const QByteArray piece = reply.readAll();
  intake.received += piece.size();
  if (auto taken = intake.take(piece); !taken) {
    intake.stopped = taken.error();
    reply.abort();
  }
}

}  // namespace

Updater::Updater(UpdateSettings settings, const std::string& current_version, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      current_(parse_version(current_version)),
      current_text_(current_version),
      network_(this) {}

QNetworkReply* Updater::get(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(kTransferTimeoutMs);
  // A cached manifest could hide a new release, so the cache is bypassed.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Redirects are followed, but not from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString("Loupewise/") + kVersion);
  return network_.get(request);
}

void Updater::check(CheckDone done) {
  // Failures found before the request call `done` at once, before check() returns; the others
  // arrive later from the finished handler.
  if (auto usable = check_update_settings(settings_); !usable) {
    done(std::unexpected(usable.error()));
    return;
  }
  if (!current_) {
    done(std::unexpected("This build's own version cannot be read"));
    return;
  }
  const QUrl manifest_url(settings_.manifest_url);
  auto body = std::make_shared<QByteArray>();
  auto intake = std::make_shared<Intake>(Intake{
      kUpdateManifestLimit,
      "The update manifest is larger than " + std::to_string(kUpdateManifestLimit / 1024) + " KiB; it was refused",
      [body](const QByteArray& piece) -> std::expected<void, std::string> {
        body->append(piece);
        return {};
      }});
  QNetworkReply* reply = get(manifest_url);
  connect(reply, &QNetworkReply::readyRead, this, [reply, intake] { drain(*reply, *intake); });
  connect(reply, &QNetworkReply::finished, this, [this, reply, body, intake, manifest_url, done = std::move(done)] {
    reply->deleteLater();
    // Takes what arrived after the last readyRead, so that the body is complete before it is
    // parsed.
    drain(*reply, *intake);
    // Comes before transfer_error, which would report the abort itself and not the reason for it.
    if (intake->stopped) return done(std::unexpected(*intake->stopped));
    if (auto error = transfer_error(*reply, "the update manifest")) return done(std::unexpected(*error));
    auto manifest = parse_update_manifest(*body, manifest_url);
    if (!manifest) return done(std::unexpected(manifest.error()));
    const QByteArray key = decode_public_key(settings_.public_key.toStdString()).value_or(QByteArray());
    // The signature is checked before the versions are compared, so an unsigned manifest is an
    // error and is not reported as "no update".
    if (auto signed_by_us = verify_update_manifest(*manifest, key); !signed_by_us)
      return done(std::unexpected(signed_by_us.error()));
    if (const int order = compare_versions(manifest->version, *current_); order <= 0) {
      if (order < 0)
        log::warn(kLogTarget, "The update server offers version " + manifest->version_text + ", older than this version " +
                                  current_text_ + "; it was refused");
      // Forgets what an earlier check found, so that it can no longer be installed.
      found_.reset();
      return done(std::nullopt);
    }
    found_ = *manifest;
    done(std::move(*manifest));
  });
}

void Updater::download_and_install(Progress progress, InstallDone done) {
  if (settings_.package_managed) {
    done(std::unexpected(kPackageManagedMessage));
    return;
  }
  if (installing_) {
    done(std::unexpected("An update is already being installed"));
    return;
  }
  if (!found_) {
    done(std::unexpected("There is no update to install: check for updates first"));
    return;
  }
  // Begun before installing_ is set: a failure here returns without leaving the flag on, which
  // would refuse later installs.
  auto begun = FileReplacement::begin(QFile::encodeName(settings_.target).toStdString());
  if (!begun) {
    done(std::unexpected("Could not install the update: " + begun.error()));
    return;
  }
  installing_ = true;
  // Copied because a check that ends during the download may replace or clear found_.
  const QByteArray signed_hash = found_->sha256;
  // Shared because std::function needs a copyable callable and FileReplacement can only be moved.
  // The intake, the finished handler and the commit task use the same file.
  auto file = std::make_shared<FileReplacement>(std::move(*begun));
  auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
  auto intake = std::make_shared<Intake>(Intake{
      kDownloadLimit, "The update is larger than the app accepts; nothing was installed",
      [file, hash](const QByteArray& piece) -> std::expected<void, std::string> {
        hash->addData(piece);
        if (auto wrote = file->write(piece); !wrote)
          return std::unexpected("Could not install the update: " + wrote.error());
        return {};
      }});
  auto since_progress = std::make_shared<QElapsedTimer>();
  since_progress->start();

  QNetworkReply* reply = get(found_->url);
  connect(reply, &QNetworkReply::readyRead, this, [reply, intake] { drain(*reply, *intake); });
  connect(reply, &QNetworkReply::downloadProgress, this, [progress, since_progress](qint64 received, qint64 total) {
    // The last report is let through whatever the interval, so the progress can reach its end. A
    // report 40 ms after the previous one is otherwise dropped. A total that is not positive is
    // passed on as unknown.
    const bool last = total > 0 && received >= total;
    if (!last && since_progress->elapsed() < kProgressIntervalMs) return;
    since_progress->restart();
    progress(received, total > 0 ? std::optional<qint64>(total) : std::nullopt);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, intake, hash, file, signed_hash, done = std::move(done)] {
    reply->deleteLater();
    drain(*reply, *intake);
    // Each failure after the transfer goes through here, so the temporary file is removed and
    // installing_ cleared before `done` runs.
    const auto refuse = [&](const std::string& why) {
      file->discard();
      finish_install(std::unexpected(why), done);
    };
    if (intake->stopped) return refuse(*intake->stopped);
    if (auto error = transfer_error(*reply, "the update")) return refuse(*error);
    // The whole file has been hashed by now, and nothing has touched the target yet; only a match
    // leads on to commit().
    if (hash->result().toHex() != signed_hash)
      return refuse("The downloaded update does not match the signed hash in its manifest; nothing was installed");
    // Flushing a large file to disk takes a while; the GUI thread goes on
    // meanwhile.
    QThreadPool::globalInstance()->start([this, file, done] {
      // Starts out as a success and becomes an error only when commit() fails.
      std::expected<void, std::string> outcome;
      if (auto replaced = file->commit(); !replaced)
        outcome = std::unexpected("Could not install the update: " + replaced.error());
      // Queued to the updater's own thread, so that its members and `done` are not used from the
      // pool thread.
      QMetaObject::invokeMethod(this, [this, outcome, done] { finish_install(outcome, done); }, Qt::QueuedConnection);
    });
  });
}

// The flag is cleared before `done` runs, so the callback may start another install. After a
// failure found_ stays, and the same update can be tried again without a new check.
void Updater::finish_install(std::expected<void, std::string> outcome, InstallDone done) {
  installing_ = false;
  if (outcome) found_.reset();
  done(std::move(outcome));
}

}  // namespace loupewise::shell
