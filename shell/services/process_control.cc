#include "services/process_control.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace loupewise::shell {

ProcessControl::ProcessControl(QString executable, QStringList arguments, std::function<void()> close_app)
    : executable_(std::move(executable)), arguments_(std::move(arguments)), close_app_(std::move(close_app)) {}

void ProcessControl::exit(int code) {
  exit_code_ = code;
  close_app_();
}

std::expected<void, std::string> ProcessControl::relaunch() {
  const QFileInfo program(executable_);
  if (!program.isFile() || !program.isExecutable())
    return std::unexpected("Cannot relaunch: " + executable_.toStdString() + " is not an executable file");
  relaunch_ = true;
  exit_code_ = 0;
  close_app_();
  return {};
}

std::expected<void, std::string> ProcessControl::start_again_if_asked() const {
  if (!relaunch_) return {};
  return start_detached(executable_, arguments_);
}

std::expected<void, std::string> start_detached(const QString& program, const QStringList& arguments) {
  const QByteArray path = QFile::encodeName(program);
  std::vector<QByteArray> storage{path};
  for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& text : storage) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors this process still holds (the catalogue, sockets, the
  // single-instance lock) stay with it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own, so that signals meant for this process's group
  // (a terminal's Ctrl+C) do not reach the new one.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int result = posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return std::unexpected("Cannot start " + program.toStdString() + ": " + std::strerror(result));
  return {};
}

}  // namespace loupewise::shell
