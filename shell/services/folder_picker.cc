/*
 * Lets a worker thread ask for a folder: the question runs on the GUI thread, where a modal dialog
 * or the next line of an answers file settles it, and comes back as a path, a cancel or no answer.
 */
#include "services/folder_picker.h"

#include <QFile>
#include <QFileDialog>

#include "services/scripted_answers.h"

namespace loupewise::shell {

FolderPicker::FolderPicker(GuiThread& gui, QString scripted_answers)
    : gui_(gui), scripted_answers_(std::move(scripted_answers)) {}

FolderPick FolderPicker::pick(const std::string& title) {
  FolderPick answer;
  const QString dialog_title = QString::fromStdString(title);
  // The captures by reference hold because this thread waits for the work. False means that the
  // work did not run, and the default pick then stands for no answer.
  if (!gui_.run([&] { answer = run_dialog(dialog_title); })) return {};
  return answer;
}

FolderPick FolderPicker::run_dialog(const QString& title) {
  if (!scripted_answers_.isEmpty()) return take_scripted_pick(scripted_answers_);

  QFileDialog dialog(parent_, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const int result = dialog.exec();
  // Shutting down closes the dialog as well; that is no answer, not a cancel.
  if (gui_.stopped()) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (result != QDialog::Accepted || chosen.isEmpty()) return {FolderPick::Kind::Cancelled, {}};
  return {FolderPick::Kind::Path, QFile::encodeName(chosen.first()).toStdString()};
}

FolderPick take_scripted_pick(const QString& answers_file) {
  const std::optional<QByteArray> line = take_scripted_line(answers_file);
  if (!line) return {};
  if (*line == "cancel") return {FolderPick::Kind::Cancelled, {}};
  if (line->startsWith('/')) return {FolderPick::Kind::Path, line->toStdString()};
  // Reached by "none" as well as by lines of an unknown form.
  return {};
}

}  // namespace loupewise::shell
