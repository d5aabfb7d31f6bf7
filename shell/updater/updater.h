#pragma once
// The updater: asks the update server's manifest whether a newer version
// than this one exists, checks the manifest's Ed25519 signature (over the
// version and the executable's SHA-256) against the build's update-signing
// key, downloads the executable with progress straight into a file beside
// the target while hashing it, and only when the hash is the signed one puts
// it in place of the executable. Nothing unverified is written over the
// executable or run, and no version older than this one is offered.
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "updater/update_manifest.h"
#include "updater/update_settings.h"

class QNetworkReply;

namespace loupewise::shell {

class Updater : public QObject {
 public:
  using CheckDone = std::function<void(std::expected<std::optional<UpdateManifest>, std::string>)>;
  using Progress = std::function<void(qint64 downloaded, std::optional<qint64> total)>;
  using InstallDone = std::function<void(std::expected<void, std::string>)>;

  // `current_version` is this build's version ("0.1.0"). GUI thread.
  Updater(UpdateSettings settings, const std::string& current_version, QObject* parent = nullptr);

  // True when the package manager updates this app: check() and
  // download_and_install() then refuse with kPackageManagedMessage.
  bool package_managed() const { return settings_.package_managed; }

  // Fetches the manifest (at most kUpdateManifestLimit bytes). `done` gets
  // the update when it is signed and newer than this version; none when it
  // is signed and not newer (an older one is logged as refused); or an error
  // (settings still placeholders or not https, server unreachable or
  // answering with an error status, manifest too large, unusable or not
  // signed by this build's key). The update found is remembered for
  // download_and_install().
  void check(CheckDone done);

  // Downloads the update found by the last check into a file beside the
  // target executable, reporting progress on the way, and renames it over
  // the target only when its SHA-256 is the signed one; otherwise no file is
  // left. Refused without a found update or while another install runs. GUI
  // thread; the callbacks run on it.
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
  std::string current_text_;
  QNetworkAccessManager network_;
  std::optional<UpdateManifest> found_;
  bool installing_ = false;
};

}  // namespace loupewise::shell
