#pragma once
// The page's message boxes: a yes/no question and a message with one
// button. Both are window-modal and open without waiting: the GUI thread
// keeps running and the answer comes through a callback.
//
// For end-to-end tests the answers can be scripted: when the
// LOUPEWISE_TEST_DIALOG_ANSWERS variable names a file, no box is shown; each
// question takes the first line of that file ("yes" answers yes, anything
// else, or nothing left, answers no) and each message takes a line too. Every
// box that would have been shown is recorded as one JSON line in the file
// named like the answers file with ".shown" appended.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace loupewise::shell {

struct DialogText {
  QString title;    // the window title; the product name when empty
  QString message;
  QString ok_label;      // confirm only: the yes button; "Yes" when empty
  QString cancel_label;  // confirm only: the no button; "No" when empty
};

enum class MessageLevel { Info, Warning, Error };

class Dialogs {
 public:
  // `scripted_answers` is the answers file, or empty for real boxes.
  explicit Dialogs(QString scripted_answers);

  // The window the boxes belong to. GUI thread.
  void set_parent(QWidget* parent) { parent_ = parent; }

  // Asks `text.message`; `done(true)` when the user chooses yes, false when
  // no or when the box is closed otherwise. GUI thread; returns at once.
  void confirm(const DialogText& text, std::function<void(bool)> done);

  // Shows `text.message`; `done()` once it is dismissed. GUI thread; returns
  // at once.
  void message(const DialogText& text, MessageLevel level, std::function<void()> done);

 private:
  QString scripted_answers_;
  QPointer<QWidget> parent_;
};

// The same boxes for the time before the event loop runs (start-up): each
// waits for its answer in an event loop of its own. GUI thread.
bool confirm_and_wait(Dialogs& dialogs, const DialogText& text);
void message_and_wait(Dialogs& dialogs, const DialogText& text, MessageLevel level);

}  // namespace loupewise::shell
