#pragma once
// The updater: asks the update server's manifest whether a newer version
// than this one exists, downloads it with progress, checks its Ed25519
// signature against the build's update-signing key and only then puts it in
// place of the executable. Nothing unverified is written over the
// executable or run.
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "update_manifest.h"
#include "update_settings.h"

class QNetworkReply;

namespace loupewise::shell {

class Updater : public QObject {
 public:
  using CheckDone = std::function<void(std::expected<std::optional<UpdateManifest>, std::string>)>;
  using Progress = std::function<void(qint64 downloaded, std::optional<qint64> total)>;
  using InstallDone = std::function<void(std::expected<void, std::string>)>;

  // `current_version` is this build's version ("0.1.0"). GUI thread.
  Updater(UpdateSettings settings, const std::string& current_version, QObject* parent = nullptr);

  // Fetches the manifest. `done` gets the update when it is newer than this
  // version, none when it is not, or an error (settings still placeholders,
  // server unreachable or answering with an error status, unusable
  // manifest). The update found is remembered for download_and_install().
  void check(CheckDone done);

  // Downloads the update found by the last check, reporting progress on the
  // way, verifies its signature and replaces the target executable. Refused
  // without a found update or while another install runs. GUI thread; the
  // callbacks run on it.
  void download_and_install(Progress progress, InstallDone done);

  // A transfer that receives nothing for this long fails.
  static constexpr int kTransferTimeoutMs = 30000;
  // Downloads larger than this are refused.
  static constexpr qint64 kDownloadLimit = qint64(1) << 30;

 private:
  QNetworkReply* get(const QUrl& url);
  void finish_install(std::expected<void, std::string> outcome, InstallDone done);

  UpdateSettings settings_;
  std::optional<Version> current_;
  QNetworkAccessManager network_;
  std::optional<UpdateManifest> found_;
  bool installing_ = false;
};

}  // namespace loupewise::shell
