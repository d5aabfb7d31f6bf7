#pragma once
// The command line of `loupewise`: `--version`, `--help`, and folders or
// photos to open. Options the app does not know are left to Qt and the web view
// (Chromium flags such as --disable-gpu arrive the same way).
#include <QString>
#include <QStringList>

namespace loupewise::shell {

struct LaunchRequest {
  enum class Action { Run, PrintVersion, PrintHelp };
  Action action = Action::Run;
  QStringList paths;  // the FOLDER and PHOTO arguments, absolute and cleaned
};

// Reads `arguments` (without the program name). `--version` or `--help`
// (`-h`) anywhere asks for that and nothing else; other arguments starting
// with "-" are skipped, and "--" makes every later one a path. Relative
// paths are taken from `working_dir`.
LaunchRequest parse_command_line(const QStringList& arguments, const QString& working_dir);

// A path the app cannot open, and why.
struct RefusedPath {
  enum class Reason { NotFound, NotAPhoto };
  QString path;
  Reason reason;

  bool operator==(const RefusedPath&) const = default;
};

// The paths among `paths` that are neither a folder nor a photo (a file of
// a kind the folder scan takes, by its extension), in order.
QList<RefusedPath> paths_it_cannot_open(const QStringList& paths);

// The message box text for `refused` paths.
QString cannot_open_message(const QList<RefusedPath>& refused);

// `loupewise --help`.
QString usage_text();

}  // namespace loupewise::shell
