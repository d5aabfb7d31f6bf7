#include "services/scripted_answers.h"

#include <QFile>
#include <QSaveFile>

namespace loupewise::shell {

std::optional<QByteArray> take_scripted_line(const QString& answers_file) {
  QFile file(answers_file);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray content = file.readAll();
  file.close();
  if (content.isEmpty()) return std::nullopt;

  const qsizetype end = content.indexOf('\n');
  QByteArray line = end < 0 ? content : content.left(end);
  QByteArray rest = end < 0 ? QByteArray() : content.mid(end + 1);
  if (line.endsWith('\r')) line.chop(1);

  QSaveFile out(answers_file);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(rest);
    out.commit();
  }
  return line;
}

void append_scripted_record(const QString& file, const QByteArray& line) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  out.write(line + '\n');
}

}  // namespace loupewise::shell
