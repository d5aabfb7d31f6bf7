#include "qt_host.h"

#include <QDBusConnection>

#include <chrono>
#include <future>
#include <memory>

#include "proofing/proofing_account.h"
#include "services/desktop.h"

namespace loupewise::shell {
namespace {

constexpr char kNotSignedIn[] = "Not signed in";
// A token is refreshed this long before it expires.
constexpr std::int64_t kRefreshEarlyMs = 60'000;
// How long a worker waits for the sign-in to hand out a token.
constexpr auto kTokenWait = std::chrono::seconds(60);

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The text a failed token request ends in: a sign-in that is over is "Not signed in".
std::string token_failure(const ProofingFailure& failure) {
  return failure.status == 401 ? std::string(kNotSignedIn) : failure.message;
}

}  // namespace

QtHost::QtHost(std::filesystem::path app_data_dir, Bridge& bridge, FolderPicker& picker, GuiThread& gui)
    : app_data_dir_(std::move(app_data_dir)), bridge_(bridge), picker_(picker), gui_(gui) {}

std::expected<std::filesystem::path, std::string> QtHost::app_data_dir() { return app_data_dir_; }

FolderPick QtHost::pick_folder(const std::string& title) { return picker_.pick(title); }

void QtHost::emit(const std::string& event, const Json& payload) {
  bridge_.post_event(event, json_text(payload));
}

std::expected<void, std::string> QtHost::notify(const std::string& title, const std::optional<std::string>& body) {
  return send_notification(QDBusConnection::sessionBus(), title, body);
}

std::expected<void, std::string> QtHost::open_directory(const std::string& path) {
  DesktopResult result = std::unexpected("The application is shutting down");
  gui_.run([&] { result = open_with_desktop(path); });
  return result;
}

std::expected<void, std::string> QtHost::reveal_file(const std::string& path) {
  return reveal_in_file_manager(QDBusConnection::sessionBus(), path,
                                [this](const std::string& directory) { return open_directory(directory); });
}

std::expected<std::string, std::string> QtHost::proofing_base_url() {
  if (!proofing_) return std::unexpected("No proofing service");
  std::string url;
  if (!gui_.run([&] { url = proofing_->state().base_url; })) return std::unexpected("The application is shutting down");
  return url;
}

std::expected<std::string, std::string> QtHost::proofing_access_token(bool refresh) {
  if (!proofing_) return std::unexpected(kNotSignedIn);
  using Token = std::expected<std::string, std::string>;
  auto promise = std::make_shared<std::promise<Token>>();
  auto answer = promise->get_future();
  ProofingAccount* account = proofing_;
  auto refreshed = [promise](std::expected<ProofingToken, ProofingFailure> token) {
    promise->set_value(token ? Token(token->access_token) : Token(std::unexpected(token_failure(token.error()))));
  };
  const bool posted = gui_.run([account, refresh, refreshed, promise] {
    account->when_ready([account, refresh, refreshed, promise] {
      if (refresh) return account->refresh(refreshed);
      account->access_token([account, refreshed, promise](std::expected<std::optional<ProofingToken>, ProofingFailure> token) {
        if (!token) return promise->set_value(std::unexpected(token_failure(token.error())));
        if (!*token) return promise->set_value(std::unexpected(kNotSignedIn));
        if ((*token)->expires_at - now_ms() <= kRefreshEarlyMs) return account->refresh(refreshed);
        promise->set_value((*token)->access_token);
      });
    });
  });
  if (!posted) return std::unexpected("The application is shutting down");
  if (answer.wait_for(kTokenWait) != std::future_status::ready)
    return std::unexpected("The proofing sign-in did not answer");
  return answer.get();
}

}  // namespace loupewise::shell
