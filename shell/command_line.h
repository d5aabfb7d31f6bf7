#pragma once
// The command line of `loupewise`: `--version`, `--help`, and folders to
// open. Options the app does not know are left to Qt and the web view
// (Chromium flags such as --disable-gpu arrive the same way).
#include <QString>
#include <QStringList>

namespace loupewise::shell {

struct LaunchRequest {
  enum class Action { Run, PrintVersion, PrintHelp };
  Action action = Action::Run;
  QStringList paths;  // the FOLDER arguments, absolute and cleaned
};

// Reads `arguments` (without the program name). `--version` or `--help`
// (`-h`) anywhere asks for that and nothing else; other arguments starting
// with "-" are skipped, and "--" makes every later one a path. Relative
// paths are taken from `working_dir`.
LaunchRequest parse_command_line(const QStringList& arguments, const QString& working_dir);

// The paths among `paths` that are not folders (missing, or files).
QStringList paths_that_are_not_folders(const QStringList& paths);

// The message box text for `paths` that are not folders.
QString not_a_folder_message(const QStringList& paths);

// `loupewise --help`.
QString usage_text();

}  // namespace loupewise::shell
