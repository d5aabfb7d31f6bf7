#pragma once
// The folder picker behind Host::pick_folder: a directories-only, single
// choice dialog shown on the GUI thread while the command's worker waits.
//
// For end-to-end tests the answers can be scripted instead: when the
// LOUPEWISE_TEST_FOLDER_PICKS variable names a file, no dialog is shown and
// each pick takes the first line of that file (see take_scripted_pick).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

#include "app/host.h"
#include "gui_thread.h"

namespace loupewise::shell {

class FolderPicker {
 public:
  // `scripted_answers` is the answers file, or empty for the real dialog.
  FolderPicker(GuiThread& gui, QString scripted_answers);

  // Shows the picker titled `title` and waits for the choice. Any thread.
  // Cancelled when the user closes the dialog without a choice; NoAnswer when
  // the dialog cannot be shown (the shell is shutting down, or is shut down
  // while it is open).
  FolderPick pick(const std::string& title);

  // The window the dialog belongs to. GUI thread.
  void set_parent(QWidget* parent) { parent_ = parent; }

 private:
  FolderPick run_dialog(const QString& title);

  GuiThread& gui_;
  QString scripted_answers_;
  QPointer<QWidget> parent_;
};

// Takes the oldest answer from a file of queued answers and writes the rest
// back. Each line is an absolute path (that folder is chosen), "cancel" (the
// user cancels) or "none" (no answer); an empty or missing file, or a line of
// any other form, is no answer. Lines may be appended while the app runs.
FolderPick take_scripted_pick(const QString& answers_file);

}  // namespace loupewise::shell
