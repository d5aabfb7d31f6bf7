#include "testing/fake_host_test_support.h"

namespace loupewise::testing {

std::expected<std::filesystem::path, std::string> FakeHost::app_data_dir() {
  std::lock_guard lock(mutex_);
  if (!app_data_error_.empty()) return std::unexpected(app_data_error_);
  return app_data_dir_;
}

FolderPick FakeHost::pick_folder(const std::string& title) {
  std::lock_guard lock(mutex_);
  pick_titles_.push_back(title);
  if (picks_.empty()) return {};
  FolderPick pick = picks_.front();
  picks_.pop_front();
  return pick;
}

void FakeHost::emit(const std::string& event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({event, payload});
}

std::expected<void, std::string> FakeHost::notify(const std::string& title, const std::optional<std::string>& body) {
  std::lock_guard lock(mutex_);
  if (!notify_error_.empty()) return std::unexpected(notify_error_);
  notifications_.push_back({title, body});
  return {};
}

std::expected<void, std::string> FakeHost::open_directory(const std::string& path) {
  std::lock_guard lock(mutex_);
  opened_.push_back(path);
  return {};
}

std::expected<void, std::string> FakeHost::reveal_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  opened_.push_back(path);
  return {};
}

std::expected<std::string, std::string> FakeHost::proofing_base_url() {
  std::lock_guard lock(mutex_);
  if (proofing_base_url_.empty()) return std::unexpected("No proofing service");
  return proofing_base_url_;
}

std::expected<std::string, std::string> FakeHost::proofing_access_token(bool refresh) {
  std::lock_guard lock(mutex_);
  if (refresh) {
    ++proofing_refreshes_;
    if (proofing_token_ + 1 < proofing_tokens_.size()) ++proofing_token_;
  }
  if (proofing_tokens_.empty()) return std::unexpected("Not signed in");
  return proofing_tokens_[proofing_token_];
}

void FakeHost::set_proofing(std::string base_url, std::vector<std::string> tokens) {
  std::lock_guard lock(mutex_);
  proofing_base_url_ = std::move(base_url);
  proofing_tokens_ = std::move(tokens);
  proofing_token_ = 0;
}

int FakeHost::proofing_refreshes() const {
  std::lock_guard lock(mutex_);
  return proofing_refreshes_;
}

void FakeHost::queue_pick(FolderPick pick) {
  std::lock_guard lock(mutex_);
  picks_.push_back(std::move(pick));
}

void FakeHost::fail_app_data_dir(std::string error) {
  std::lock_guard lock(mutex_);
  app_data_error_ = std::move(error);
}

void FakeHost::fail_notifications(std::string error) {
  std::lock_guard lock(mutex_);
  notify_error_ = std::move(error);
}

std::vector<RecordedNotification> FakeHost::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

std::vector<RecordedEvent> FakeHost::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> FakeHost::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::string> FakeHost::pick_titles() const {
  std::lock_guard lock(mutex_);
  return pick_titles_;
}

}  // namespace loupewise::testing
