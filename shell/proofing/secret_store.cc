#include "proofing/secret_store.h"

#include <qt6keychain/keychain.h>

namespace loupewise::shell {
namespace {

SecretStoreError error_of(const QKeychain::Job& job) {
  // Anything but a refusal of one entry means the keyring itself is not
  // there (no Secret Service on the bus, no bus at all).
  const bool unavailable = job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::NotImplemented ||
                           job.error() == QKeychain::OtherError;
  return {unavailable, job.errorString().toStdString()};
}

}  // namespace

SecretStore::SecretStore(QString service_name) : service_name_(std::move(service_name)) {}

void SecretStore::read(const QString& key,
                       std::function<void(std::expected<std::optional<std::string>, SecretStoreError>)> done) const {
  auto* job = new QKeychain::ReadPasswordJob(service_name_);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
    auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
    if (reader->error() == QKeychain::NoError) return done(reader->textData().toStdString());
    if (reader->error() == QKeychain::EntryNotFound) return done(std::optional<std::string>());
    done(std::unexpected(error_of(*reader)));
  });
  job->start();
}

void SecretStore::write(const QString& key, const std::string& secret,
                        std::function<void(std::expected<void, SecretStoreError>)> done) const {
  auto* job = new QKeychain::WritePasswordJob(service_name_);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  job->setTextData(QString::fromStdString(secret));
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
    if (finished->error() == QKeychain::NoError) return done({});
    done(std::unexpected(error_of(*finished)));
  });
  job->start();
}

void SecretStore::erase(const QString& key, std::function<void(std::expected<void, SecretStoreError>)> done) const {
  auto* job = new QKeychain::DeletePasswordJob(service_name_);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
    if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound) return done({});
    done(std::unexpected(error_of(*finished)));
  });
  job->start();
}

}  // namespace loupewise::shell
