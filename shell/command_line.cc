#include "command_line.h"

#include <QDir>
#include <QFileInfo>

namespace loupewise::shell {

LaunchRequest parse_command_line(const QStringList& arguments, const QString& working_dir) {
  LaunchRequest request;
  bool options_ended = false;
  for (const QString& argument : arguments) {
    if (!options_ended && argument.startsWith('-')) {
      if (argument == "--version") return {LaunchRequest::Action::PrintVersion, {}};
      if (argument == "--help" || argument == "-h") return {LaunchRequest::Action::PrintHelp, {}};
      if (argument == "--") options_ended = true;
      continue;
    }
    if (argument.isEmpty()) continue;
    request.paths << QDir::cleanPath(QDir(working_dir).absoluteFilePath(argument));
  }
  return request;
}

QStringList paths_that_are_not_folders(const QStringList& paths) {
  QStringList refused;
  for (const QString& path : paths)
    if (!QFileInfo(path).isDir()) refused << path;
  return refused;
}

QString not_a_folder_message(const QStringList& paths) {
  const QString opens = QStringLiteral("Loupewise opens folders of photos: choose the folder that holds them.");
  if (paths.size() == 1)
    return QStringLiteral("Cannot open \u201C%1\u201D: it is not a folder.\n\n%2").arg(paths.front(), opens);
  return QStringLiteral("Cannot open these, they are not folders:\n%1\n\n%2").arg(paths.join('\n'), opens);
}

QString usage_text() {
  return QStringLiteral(
      "Usage: loupewise [FOLDER...]\n"
      "       loupewise --version | --help\n"
      "\n"
      "Opens Loupewise, the photo culling app. Each FOLDER is added to the\n"
      "library when it is new, scanned, and opened as the active folder. When\n"
      "Loupewise is already running for the same app data directory\n"
      "($XDG_DATA_HOME/com.loupewise.app), the folders are handed to it.\n"
      "\n"
      "Options:\n"
      "  --version   print the version and exit\n"
      "  -h, --help  print this text and exit\n");
}

}  // namespace loupewise::shell
