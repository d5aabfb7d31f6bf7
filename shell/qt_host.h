#pragma once
// The Host of the desktop app: the core's window on the desktop.
#include <filesystem>

#include "app/host.h"
#include "web/bridge.h"
#include "services/folder_picker.h"
#include "gui_thread.h"

namespace loupewise::shell {

class ProofingAccount;

class QtHost final : public Host {
 public:
  QtHost(std::filesystem::path app_data_dir, Bridge& bridge, FolderPicker& picker, GuiThread& gui);

  std::expected<std::filesystem::path, std::string> app_data_dir() override;
  FolderPick pick_folder(const std::string& title) override;
  // Queued to the GUI thread and on to the page, in emission order.
  void emit(const std::string& event, const Json& payload) override;
  std::expected<void, std::string> notify(const std::string& title, const std::optional<std::string>& body) override;
  std::expected<void, std::string> open_directory(const std::string& path) override;
  std::expected<void, std::string> reveal_file(const std::string& path) override;
  // The sign-in's base URL and tokens, asked for on the GUI thread; without
  // an account set, no service and "Not signed in".
  std::expected<std::string, std::string> proofing_base_url() override;
  std::expected<std::string, std::string> proofing_access_token(bool refresh) override;

  // The sign-in the proofing calls use; it lives as long as the host.
  void set_proofing(ProofingAccount* account) { proofing_ = account; }

 private:
  std::filesystem::path app_data_dir_;
  Bridge& bridge_;
  FolderPicker& picker_;
  GuiThread& gui_;
  ProofingAccount* proofing_ = nullptr;
};

}  // namespace loupewise::shell
