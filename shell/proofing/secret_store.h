#pragma once
// The desktop keyring (the Secret Service, through QtKeychain): one secret
// text per key under the app's identifier. Every call answers later, on the
// GUI thread, through its callback.
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace loupewise::shell {

// Why the keyring could not do what was asked.
struct SecretStoreError {
  bool unavailable = false;  // no keyring is reachable on this desktop
  std::string message;
};

class SecretStore {
 public:
  explicit SecretStore(QString service_name);

  // The secret under `key`; nothing when none is stored.
  void read(const QString& key,
            std::function<void(std::expected<std::optional<std::string>, SecretStoreError>)> done) const;
  // Stores `secret` under `key`, replacing what was there.
  void write(const QString& key, const std::string& secret,
             std::function<void(std::expected<void, SecretStoreError>)> done) const;
  // Removes the secret under `key`; removing a missing one succeeds.
  void erase(const QString& key, std::function<void(std::expected<void, SecretStoreError>)> done) const;

 private:
  QString service_name_;
};

}  // namespace loupewise::shell
