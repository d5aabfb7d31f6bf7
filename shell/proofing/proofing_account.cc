/*
 * Keeps one sign-in alive by trading a password, and later a refresh token, for new tokens over
 * HTTP. Requests go through send(), which turns each reply into an Answer, and failure_of() turns
 * an unsuccessful one into text to show. The settings, both tokens and generation_ are shared by
 * all these steps. Since replies and keyring calls finish later, callbacks compare generation_
 * with the value they captured before they store a new sign-in. start() has to run once before the
 * keyring is used, because keyring_ is false until its read succeeds.
 */
#include "proofing/proofing_account.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace loupewise::shell {
namespace {

// The keyring entry of the refresh token, under the app's identifier.
constexpr char kRefreshTokenKey[] = "proofing-refresh-token";
// Twenty seconds, in the milliseconds Qt expects.
constexpr int kTransferTimeoutMs = 20000;

// An empty token counts as missing, and so does an expiry that is not a number. A body that is not
// an object has no members to find and gives nullopt as well.
std::optional<ProofingToken> token_of(const Json& body) {
  const auto token = body.find("accessToken");
  const auto expires = body.find("expiresAt");
  if (token == body.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) return std::nullopt;
  if (expires == body.end() || !expires->is_number()) return std::nullopt;
  return ProofingToken{token->get<std::string>(), expires->get<std::int64_t>()};
}

std::optional<std::string> refresh_token_of(const Json& body) {
  const auto found = body.find("refreshToken");
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// The email key is present even when nobody is signed in; its value is then null.
Json to_json(const ProofingAccountState& state) {
  return Json{{"baseUrl", state.base_url},
              {"email", state.email ? Json(*state.email) : Json(nullptr)},
              {"keyring", state.keyring}};
}

// settings_ is loaded from settings_file_, so the path must stay declared before it in the class.
// The e-mail is known from here on, the refresh token not until start() has read the keyring.
ProofingAccount::ProofingAccount(std::filesystem::path settings_file, SecretStore secrets, QObject* parent)
    : QObject(parent),
      settings_file_(std::move(settings_file)),
      secrets_(std::move(secrets)),
      settings_(load_proofing_settings(settings_file_)) {}

void ProofingAccount::start() {
  secrets_.read(kRefreshTokenKey, [this](std::expected<std::optional<std::string>, SecretStoreError> stored) {
    // A keyring that answers without an entry still counts as reachable; an error turns it off for
    // this run.
    keyring_ = stored.has_value();
    // A sign-in survives only with both halves: the e-mail in the settings
    // and the refresh token in the keyring.
    if (stored && *stored && settings_.email) {
      refresh_token_ = **stored;
    } else if (settings_.email) {
      settings_.email.reset();
      save();
    }
    ready_ = true;
    // ready_ is already set and the list already emptied, so a callback that calls when_ready()
    // runs its function at once instead of joining a list being walked.
    for (auto& then : std::exchange(waiting_, {})) then();
  });
}

void ProofingAccount::when_ready(std::function<void()> then) {
  if (ready_) return then();
  waiting_.push_back(std::move(then));
}

ProofingAccountState ProofingAccount::state() const { return {settings_.base_url, settings_.email, keyring_}; }

std::expected<void, std::string> ProofingAccount::set_base_url(const std::string& text) {
  auto valid = validate_base_url(text);
  if (!valid) return std::unexpected(valid.error());
  // The validated form is compared, not the typed text, so another spelling of the same address
  // keeps the sign-in.
  if (*valid == settings_.base_url) return {};
  const bool signed_in = settings_.email.has_value() || refresh_token_.has_value();
  settings_.base_url = *valid;
  // end_sign_in() saves too, so the new URL, assigned above, reaches the file together with the
  // cleared e-mail.
  if (signed_in) {
    end_sign_in([] {});
  } else {
    save();
  }
  Q_EMIT changed();
  return {};
}

void ProofingAccount::sign_in(const std::string& email, const std::string& password,
                              std::function<void(std::expected<std::string, ProofingFailure>)> done) {
  const Json body{{"email", email}, {"password", password}};
  // Raising the count makes this the current attempt. If a second sign_in() starts before the
  // first is answered, the first finds a higher number and reports that it was cancelled.
  const std::uint64_t generation = ++generation_;
  send("POST", "/api/desktop/session", &body, {}, [this, generation, email, done](Answer answer) {
    if (generation != generation_) return done(std::unexpected(ProofingFailure{0, "The sign-in was cancelled"}));
    if (answer.status != 200) return done(std::unexpected(failure_of(answer)));
    auto token = token_of(answer.body);
    auto refresh_token = refresh_token_of(answer.body);
    if (!token || !refresh_token)
      return done(std::unexpected(ProofingFailure{answer.status, "The proofing service gave no usable sign-in"}));
    // The count is checked again here because a sign-out can happen while the keyring is being
    // written. Nothing is kept in the members before this point, so a failed attempt leaves them
    // as they were.
    auto keep = [this, generation, email, token = *token, refresh_token = *refresh_token, done] {
      if (generation != generation_) return done(std::unexpected(ProofingFailure{0, "The sign-in was cancelled"}));
      access_ = token;
      refresh_token_ = refresh_token;
      settings_.email = email;
      save();
      Q_EMIT changed();
      done(email);
    };
    if (!keyring_) return keep();
    secrets_.write(kRefreshTokenKey, *refresh_token, [this, keep](std::expected<void, SecretStoreError> written) {
      // A keyring that went away meanwhile: the sign-in lasts until the app quits.
      if (!written) keyring_ = false;
      keep();
    });
  });
}

void ProofingAccount::sign_out(std::function<void()> done) {
  // Must come before end_sign_in(), which clears the access token this request carries. Its answer
  // is neither awaited nor looked at, so signing out also works while the service is down.
  if (access_) send("DELETE", "/api/desktop/session", nullptr, access_->access_token, [](Answer) {});
  end_sign_in([this, done = std::move(done)] {
    Q_EMIT changed();
    done();
  });
}

void ProofingAccount::access_token(
    std::function<void(std::expected<std::optional<ProofingToken>, ProofingFailure>)> done) {
  if (access_) return done(access_);
  if (!refresh_token_) return done(std::optional<ProofingToken>());
  refresh([done = std::move(done)](std::expected<ProofingToken, ProofingFailure> fresh) {
    if (fresh) return done(std::optional<ProofingToken>(*fresh));
    // A refused refresh token means that nobody is signed in, which is an empty result and not an
    // error. Other failures, such as status 0 or 500, are passed on because the sign-in still
    // stands.
    if (fresh.error().status == 401) return done(std::optional<ProofingToken>());
    done(std::unexpected(fresh.error()));
  });
}

void ProofingAccount::refresh(RefreshDone done) {
  if (!refresh_token_) return done(std::unexpected(ProofingFailure{401, "Not signed in"}));
  refreshing_.push_back(std::move(done));
  // With three calls in a row, the first makes the size 1 and sends the request; the others make
  // it 2 and 3 and just wait in the list.
  if (refreshing_.size() > 1) return;
  const Json body{{"refreshToken", *refresh_token_}};
  const std::uint64_t generation = generation_;
  send("POST", "/api/desktop/session/refresh", &body, {}, [this, generation](Answer answer) {
    // The sign-in this exchange belonged to has been replaced or ended, so its tokens must not be
    // stored. The waiting callers still need an answer.
    if (generation != generation_) return finish_refresh(std::unexpected(ProofingFailure{401, "Not signed in"}));
    if (answer.status == 401) {
      const ProofingFailure failure = failure_of(answer);
      return end_sign_in([this, failure] {
        Q_EMIT changed();
        finish_refresh(std::unexpected(failure));
      });
    }
    if (answer.status != 200) return finish_refresh(std::unexpected(failure_of(answer)));
    auto token = token_of(answer.body);
    auto refresh_token = refresh_token_of(answer.body);
    if (!token || !refresh_token)
      return finish_refresh(std::unexpected(ProofingFailure{answer.status, "The proofing service gave no usable token"}));
    access_ = *token;
    refresh_token_ = *refresh_token;
    if (!keyring_) return finish_refresh(*token);
    // The old refresh token is spent: the keyring must hold the new one
    // before anyone relies on it (a restart would otherwise end the sign-in).
    secrets_.write(kRefreshTokenKey, *refresh_token, [this, token = *token](std::expected<void, SecretStoreError> written) {
      if (!written) keyring_ = false;
      finish_refresh(token);
    });
  });
}

void ProofingAccount::finish_refresh(std::expected<ProofingToken, ProofingFailure> outcome) {
  // The list is emptied first, so a callback that calls refresh() again starts a new exchange.
  for (auto& waiting : std::exchange(refreshing_, {})) waiting(outcome);
}

void ProofingAccount::end_sign_in(std::function<void()> done) {
  // Makes answers still on their way stale, so that they cannot bring the sign-in back.
  ++generation_;
  access_.reset();
  refresh_token_.reset();
  settings_.email.reset();
  save();
  if (!keyring_) return done();
  // The result of the erase is ignored, so `done` runs even when the keyring fails.
  secrets_.erase(kRefreshTokenKey, [done = std::move(done)](std::expected<void, SecretStoreError>) { done(); });
}

void ProofingAccount::save() {
  // A settings file that cannot be written leaves the sign-in working for
  // this run; the next start simply finds no sign-in.
  (void)save_proofing_settings(settings_file_, settings_);
}

// `body` is serialised before this returns, so callers may pass a local. A null `body` sends no
// content and an empty `bearer` no Authorization header.
void ProofingAccount::send(const char* method, const std::string& path, const Json* body, const std::string& bearer,
                           std::function<void(Answer)> done) {
  QNetworkRequest request(QUrl(QString::fromStdString(settings_.base_url + path)));
  request.setTransferTimeout(kTransferTimeoutMs);
  request.setRawHeader("Accept", "application/json");
  if (!bearer.empty()) request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(bearer));
  QByteArray data;
  if (body) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    data = QByteArray::fromStdString(body->dump());
  }
  QNetworkReply* reply = network_.sendCustomRequest(request, method, data);
  // With `this` as the context, the handler is dropped if the account is destroyed first.
  QObject::connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
    reply->deleteLater();
    Answer answer;
    // Without an HTTP response the attribute is unset and toInt() gives 0, which marks the request
    // as failed on the network.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0) {
      answer.network_error = reply->errorString().toStdString();
    } else {
      answer.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
      // An empty or non-JSON body fails to parse. Replacing it with an empty object lets the
      // readers of the answer look up keys without a special case.
      if (answer.body.is_discarded()) answer.body = Json::object();
    }
    done(std::move(answer));
  });
}

ProofingFailure ProofingAccount::failure_of(const Answer& answer) const {
  if (answer.status == 0)
    return {0, "Cannot reach the proofing service at " + settings_.base_url +
                   ". Make sure it is running and its address is right. (" + answer.network_error + ")"};
  // The service's own "error" text is preferred; without one, a status of 500 reads "Request
  // failed (500)".
  if (answer.body.is_object())
    if (const auto error = answer.body.find("error"); error != answer.body.end() && error->is_string())
      return {answer.status, error->get<std::string>()};
  return {answer.status, "Request failed (" + std::to_string(answer.status) + ")"};
}

}  // namespace loupewise::shell
