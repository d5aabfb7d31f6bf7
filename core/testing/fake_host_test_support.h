#pragma once
// A Host for tests: a fixed app data directory, scripted folder picks, and a
// record of every event, notification and file-manager request.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/host.h"

namespace loupewise::testing {

struct RecordedEvent {
  std::string name;
  Json payload;
};

struct RecordedNotification {
  std::string title;
  std::optional<std::string> body;
};

class FakeHost : public Host {
 public:
  explicit FakeHost(std::filesystem::path app_data_dir) : app_data_dir_(std::move(app_data_dir)) {}

  std::expected<std::filesystem::path, std::string> app_data_dir() override;
  FolderPick pick_folder(const std::string& title) override;
  void emit(const std::string& event, const Json& payload) override;
  std::expected<void, std::string> notify(const std::string& title, const std::optional<std::string>& body) override;
  std::expected<void, std::string> open_directory(const std::string& path) override;
  std::expected<void, std::string> reveal_file(const std::string& path) override;
  // Fails with "No proofing service" until set_proofing is called.
  std::expected<std::string, std::string> proofing_base_url() override;
  // The current token of set_proofing; a refresh moves on to the next one
  // (the last one stays). "Not signed in" without tokens.
  std::expected<std::string, std::string> proofing_access_token(bool refresh) override;

  // Queues the answer of the next pick_folder call; with none queued the
  // picker gives no answer.
  void queue_pick(FolderPick pick);
  // Makes app_data_dir() fail with `error`.
  void fail_app_data_dir(std::string error);
  // Makes notify() fail with `error` (nothing is recorded then).
  void fail_notifications(std::string error);
  // Sets the proofing service and the access tokens it hands out in turn.
  void set_proofing(std::string base_url, std::vector<std::string> tokens);
  // How many refreshes proofing_access_token was asked for.
  int proofing_refreshes() const;

  std::vector<RecordedEvent> events() const;
  std::vector<std::string> opened() const;    // open_directory and reveal_file paths, in order
  std::vector<std::string> pick_titles() const;
  std::vector<RecordedNotification> notifications() const;  // shown ones, in order

 private:
  mutable std::mutex mutex_;
  std::filesystem::path app_data_dir_;
  std::string app_data_error_;
  std::deque<FolderPick> picks_;
  std::vector<std::string> pick_titles_;
  std::vector<RecordedEvent> events_;
  std::vector<std::string> opened_;
  std::string notify_error_;
  std::vector<RecordedNotification> notifications_;
  std::string proofing_base_url_;
  std::vector<std::string> proofing_tokens_;
  std::size_t proofing_token_ = 0;
  int proofing_refreshes_ = 0;
};

}  // namespace loupewise::testing
