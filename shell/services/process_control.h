#pragma once
// Ending the app from the page: exit with a code, or exit and start again.
// Either way the app ends in order (the window closes and keeps its state,
// the exit lines are written); a relaunch starts the new process only after
// that, and the new process waits for this one to be gone before it takes
// over the data directory (see SingleInstance).
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace loupewise::shell {

class ProcessControl {
 public:
  // `executable` and `arguments` start the app again (arguments without the
  // program name); `close_app` ends the event loop in order.
  ProcessControl(QString executable, QStringList arguments, std::function<void()> close_app);

  // Ends the app with `code`. GUI thread.
  void exit(int code);

  // Ends the app and starts it again once it has ended. Refused when the
  // executable cannot be run. GUI thread.
  std::expected<void, std::string> relaunch();

  // The process's exit code: the one asked for, else `loop_code`.
  int exit_code(int loop_code) const { return exit_code_.value_or(loop_code); }

  // Starts the app again if a relaunch was asked for. Call as the very last
  // step before the process ends; the error says why it could not start.
  std::expected<void, std::string> start_again_if_asked() const;

 private:
  QString executable_;
  QStringList arguments_;
  std::function<void()> close_app_;
  std::optional<int> exit_code_;
  bool relaunch_ = false;
};

// Starts `program` with `arguments` as a process of its own that outlives
// this one, with the same environment and with no open descriptor but
// standard input, output and error. No shell is involved.
std::expected<void, std::string> start_detached(const QString& program, const QStringList& arguments);

}  // namespace loupewise::shell
