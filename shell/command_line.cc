#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/file_classify.h"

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

QList<RefusedPath> paths_it_cannot_open(const QStringList& paths) {
  QList<RefusedPath> refused;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists())
      refused.push_back({path, RefusedPath::Reason::NotFound});
    else if (!info.isDir() &&
             (!info.isFile() || file_kind_for_name(QFile::encodeName(info.fileName()).toStdString()) == FileKind::Unsupported))
      refused.push_back({path, RefusedPath::Reason::NotAPhoto});
  }
  return refused;
}

QString cannot_open_message(const QList<RefusedPath>& refused) {
  const QString opens = QStringLiteral("Loupewise opens folders of photos, and photos (JPEG, PNG and RAW files).");
  auto why = [](RefusedPath::Reason reason) {
    return reason == RefusedPath::Reason::NotFound ? QStringLiteral("there is no such file or folder")
                                                   : QStringLiteral("it is neither a folder nor a photo");
  };
  if (refused.size() == 1)
    return QStringLiteral("Cannot open \u201C%1\u201D: %2.\n\n%3").arg(refused.front().path, why(refused.front().reason), opens);
  QStringList lines;
  for (const RefusedPath& path : refused) lines << QStringLiteral("%1: %2").arg(path.path, why(path.reason));
  return QStringLiteral("Cannot open these:\n%1\n\n%2").arg(lines.join('\n'), opens);
}

QString usage_text() {
  return QStringLiteral(
      "Usage: loupewise [FOLDER | PHOTO...]\n"
      "       loupewise --version | --help\n"
      "\n"
      "Opens Loupewise, the photo culling app. Each FOLDER is added to the\n"
      "library when it is new, scanned, and opened as the active folder. A\n"
      "PHOTO (a JPEG, PNG or RAW file) opens its folder that way, showing the\n"
      "first photo given. When Loupewise is already running for the same app\n"
      "data directory ($XDG_DATA_HOME/com.loupewise.app), the folders and\n"
      "photos are handed to it.\n"
      "\n"
      "Options:\n"
      "  --version   print the version and exit\n"
      "  -h, --help  print this text and exit\n");
}

}  // namespace loupewise::shell
