#include "updater.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

#include <memory>

#include "app_config.h"
#include "executable_swap.h"
#include "update_signature.h"

namespace loupewise::shell {
namespace {

constexpr qint64 kProgressIntervalMs = 100;

// The error of a finished reply, or none when it brought a success.
std::optional<std::string> transfer_error(QNetworkReply& reply, const std::string& what) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300))
    return "The update server answered " + std::to_string(status.toInt()) + " " +
           reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString() + " for " + what;
  if (reply.error() != QNetworkReply::NoError)
    return "Could not reach the update server for " + what + ": " + reply.errorString().toStdString();
  return std::nullopt;
}

}  // namespace

Updater::Updater(UpdateSettings settings, const std::string& current_version, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), current_(parse_version(current_version)), network_(this) {}

QNetworkReply* Updater::get(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(kTransferTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString("Loupewise/") + kVersion);
  return network_.get(request);
}

void Updater::check(CheckDone done) {
  if (auto usable = check_update_settings(settings_); !usable) {
    done(std::unexpected(usable.error()));
    return;
  }
  if (!current_) {
    done(std::unexpected("This build's own version cannot be read"));
    return;
  }
  const QUrl manifest_url(settings_.manifest_url);
  QNetworkReply* reply = get(manifest_url);
  connect(reply, &QNetworkReply::finished, this, [this, reply, manifest_url, done = std::move(done)] {
    reply->deleteLater();
    if (auto error = transfer_error(*reply, "the update manifest")) {
      done(std::unexpected(*error));
      return;
    }
    auto manifest = parse_update_manifest(reply->readAll(), manifest_url);
    if (!manifest) {
      done(std::unexpected(manifest.error()));
      return;
    }
    if (compare_versions(manifest->version, *current_) <= 0) {
      found_.reset();
      done(std::nullopt);
      return;
    }
    found_ = *manifest;
    done(std::move(*manifest));
  });
}

void Updater::download_and_install(Progress progress, InstallDone done) {
  if (installing_) {
    done(std::unexpected("An update is already being installed"));
    return;
  }
  if (!found_) {
    done(std::unexpected("There is no update to install: check for updates first"));
    return;
  }
  installing_ = true;
  const UpdateManifest update = *found_;
  const QByteArray key = decode_public_key(settings_.public_key.toStdString()).value_or(QByteArray());
  auto bytes = std::make_shared<QByteArray>();
  auto too_large = std::make_shared<bool>(false);
  auto since_progress = std::make_shared<QElapsedTimer>();
  since_progress->start();

  QNetworkReply* reply = get(update.url);
  connect(reply, &QNetworkReply::readyRead, this, [reply, bytes, too_large] {
    if (*too_large) return;
    if (bytes->size() + reply->bytesAvailable() > kDownloadLimit) {
      *too_large = true;
      reply->abort();
      return;
    }
    bytes->append(reply->readAll());
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [progress, since_progress](qint64 received, qint64 total) {
    const bool last = total > 0 && received >= total;
    if (!last && since_progress->elapsed() < kProgressIntervalMs) return;
    since_progress->restart();
    progress(received, total > 0 ? std::optional<qint64>(total) : std::nullopt);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, bytes, too_large, update, key, done = std::move(done)] {
    reply->deleteLater();
    if (*too_large || bytes->size() + reply->bytesAvailable() > kDownloadLimit) {
      finish_install(std::unexpected("The update is larger than the app accepts; nothing was installed"), done);
      return;
    }
    bytes->append(reply->readAll());
    if (auto error = transfer_error(*reply, "the update")) {
      finish_install(std::unexpected(*error), done);
      return;
    }
    // Checking the signature of a large file and writing it take a while;
    // the GUI thread goes on meanwhile.
    const std::string target = QFile::encodeName(settings_.target).toStdString();
    QThreadPool::globalInstance()->start([this, bytes, update, key, target, done] {
      std::expected<void, std::string> outcome;
      if (!signature_matches(*bytes, update.signature, key))
        outcome = std::unexpected(
            "The update's signature does not match this build's update signing key; nothing was installed");
      else if (auto replaced = replace_file_atomically(target, *bytes); !replaced)
        outcome = std::unexpected("Could not install the update: " + replaced.error());
      QMetaObject::invokeMethod(this, [this, outcome, done] { finish_install(outcome, done); }, Qt::QueuedConnection);
    });
  });
}

void Updater::finish_install(std::expected<void, std::string> outcome, InstallDone done) {
  installing_ = false;
  if (outcome) found_.reset();
  done(std::move(outcome));
}

}  // namespace loupewise::shell
