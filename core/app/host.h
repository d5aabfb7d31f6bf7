#pragma once
// Host: everything the core needs from the desktop. The Qt shell, the
// headless host and the tests each provide their own.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/json.h"

namespace loupewise {

// Outcome of the folder picker: a chosen path, a cancel, or no answer at all
// (the dialog could not be shown or was torn down).
struct FolderPick {
  enum class Kind { Path, Cancelled, NoAnswer };
  Kind kind = Kind::NoAnswer;
  std::string path;  // set when kind == Path
};

class Host {
 public:
  virtual ~Host() = default;

  // The per-user app data directory (…/com.loupewise.app). Not created here.
  virtual std::expected<std::filesystem::path, std::string> app_data_dir() = 0;

  // Shows a directories-only, single-choice picker with `title` and waits for
  // the user. May be called from any worker thread.
  virtual FolderPick pick_folder(const std::string& title) = 0;

  // Broadcasts an event to the front end. Callable from any thread; events
  // reach the front end in emission order. Delivery failures are ignored.
  virtual void emit(const std::string& event, const Json& payload) = 0;

  // Shows a desktop notification; `body` is omitted when absent.
  virtual std::expected<void, std::string> notify(const std::string& title,
                                                  const std::optional<std::string>& body) = 0;

  // Opens a directory in the system file manager.
  virtual std::expected<void, std::string> open_directory(const std::string& path) = 0;

  // Shows a file selected in the system file manager.
  virtual std::expected<void, std::string> reveal_file(const std::string& path) = 0;

  // The configured proofing service's base URL, without a trailing "/".
  virtual std::expected<std::string, std::string> proofing_base_url() = 0;

  // An access token for the proofing service good for at least another
  // minute; with `refresh`, a freshly exchanged one. Fails with "Not signed
  // in" when nobody is signed in (or the sign-in has ended), else with the
  // refresh's own text. May be called from any worker thread.
  virtual std::expected<std::string, std::string> proofing_access_token(bool refresh) = 0;
};

}  // namespace loupewise
