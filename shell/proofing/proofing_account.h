#pragma once
// The photographer's sign-in to the proofing service. The refresh token goes
// to the desktop keyring (when one is reachable; otherwise it lives in memory
// until the app quits); the access token and its expiry stay in memory. The
// base URL and the signed-in e-mail are kept in the settings file. No token
// is ever logged or written anywhere else.
//
// Everything runs on the GUI thread; answers come through callbacks.
#include <QNetworkAccessManager>
#include <QObject>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"
#include "proofing/proofing_settings.h"
#include "proofing/secret_store.h"

namespace loupewise::shell {

struct ProofingToken {
  std::string access_token;
  std::int64_t expires_at = 0;  // milliseconds since 1970
};

// A request to the service that failed: its HTTP status (0 when it could not
// be sent at all) and the text to show.
struct ProofingFailure {
  int status = 0;
  std::string message;
};

// What the page may know of the sign-in.
struct ProofingAccountState {
  std::string base_url;
  std::optional<std::string> email;
  bool keyring = false;  // false: a sign-in lasts until the app quits
};

Json to_json(const ProofingAccountState& state);

class ProofingAccount : public QObject {
  Q_OBJECT

 public:
  ProofingAccount(std::filesystem::path settings_file, SecretStore secrets, QObject* parent = nullptr);

  // Looks for a stored sign-in in the keyring. Calls made before that is
  // done wait for it.
  void start();
  // Calls `then` once start() has finished (at once when it has).
  void when_ready(std::function<void()> then);

  ProofingAccountState state() const;

  // Validates and keeps a new base URL; a changed one ends the sign-in.
  std::expected<void, std::string> set_base_url(const std::string& text);

  // Signs in with the service's POST /api/desktop/session; on success the
  // e-mail as the service knows it. A failure stores nothing.
  void sign_in(const std::string& email, const std::string& password,
               std::function<void(std::expected<std::string, ProofingFailure>)> done);

  // Ends the sign-in here and, as far as it can be reached, at the service.
  void sign_out(std::function<void()> done);

  // The access token in memory; after a restart (only the refresh token was
  // kept) a refresh first. Nothing when nobody is signed in.
  void access_token(std::function<void(std::expected<std::optional<ProofingToken>, ProofingFailure>)> done);

  // Exchanges the refresh token for a new pair. One exchange at a time:
  // callers meanwhile share its outcome. A 401 from the service ends the
  // sign-in and fails with status 401.
  void refresh(std::function<void(std::expected<ProofingToken, ProofingFailure>)> done);

 Q_SIGNALS:
  // Sign-in, sign-out or the base URL changed.
  void changed();

 private:
  using RefreshDone = std::function<void(std::expected<ProofingToken, ProofingFailure>)>;
  struct Answer {
    int status = 0;  // 0: not sent
    Json body;       // an empty object when the body is not JSON
    std::string network_error;
  };

  void send(const char* method, const std::string& path, const Json* body, const std::string& bearer,
            std::function<void(Answer)> done);
  ProofingFailure failure_of(const Answer& answer) const;
  // Forgets every token and the e-mail (and the keyring's copy), then calls `done`.
  void end_sign_in(std::function<void()> done);
  void finish_refresh(std::expected<ProofingToken, ProofingFailure> outcome);
  void save();

  std::filesystem::path settings_file_;
  SecretStore secrets_;
  ProofingSettings settings_;
  bool keyring_ = false;
  bool ready_ = false;
  std::vector<std::function<void()>> waiting_;
  std::optional<std::string> refresh_token_;
  std::optional<ProofingToken> access_;
  std::vector<RefreshDone> refreshing_;
  // Counts sign-ins and sign-outs: an answer for an older one is dropped.
  std::uint64_t generation_ = 0;
  QNetworkAccessManager network_;
};

}  // namespace loupewise::shell
