/*
 * Runs the blocking forms of the message boxes, first against real Qt boxes and then against a
 * file of scripted answers. For a real box a polling timer is started before each blocking call,
 * because the test's thread then sits inside the box's event loop and only that loop can deliver
 * the click. With scripted answers the test checks the returned values as well as the record of
 * what would have been shown.
 */
#include "services/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

// Clicks the button labelled `label` of the message box once one is open.
void click_when_shown(const QString& label) {
  // Has no parent, so it deletes itself after its one click. Until a visible box has a button with
  // this label it keeps looking every 20 ms.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, label] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      for (QAbstractButton* button : box->buttons())
        if (button->text() == label) {
          // Stopped before the click, which ends the wait, so that no later tick can press a
          // button of the next box.
          timer->stop();
          timer->deleteLater();
          button->click();
          return;
        }
    }
  });
  timer->start(20);
}

TEST(DialogsBeforeTheEventLoop, WaitForTheAnswerOfARealBox) {
  testing::qt_test_app();
  Dialogs dialogs{QString()};
  const DialogText question{"Catalogue", "Restore the newest backup?", "Restore", "Quit"};
  click_when_shown("Restore");
  EXPECT_TRUE(confirm_and_wait(dialogs, question));
  click_when_shown("Quit");
  EXPECT_FALSE(confirm_and_wait(dialogs, question));
  click_when_shown("OK");
  message_and_wait(dialogs, DialogText{"Catalogue", "It cannot be opened.", {}, {}}, MessageLevel::Error);
}

TEST(DialogsBeforeTheEventLoop, ScriptedAnswersAreTakenWithoutWaiting) {
  testing::qt_test_app();
  loupewise::testing::TempDir dir;
  const QString answers = QString::fromStdString((dir.path() / "answers").string());
  QFile file(answers);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("yes\n");
  file.close();
  Dialogs dialogs{answers};
  EXPECT_TRUE(confirm_and_wait(dialogs, DialogText{"T", "Restore?", {}, {}}));
  // The file held a single line and the first question took it, so this one finds nothing left and
  // is answered no.
  EXPECT_FALSE(confirm_and_wait(dialogs, DialogText{"T", "Restore again?", {}, {}}));
  message_and_wait(dialogs, DialogText{"T", "Cannot start.", {}, {}}, MessageLevel::Error);

  QFile shown(answers + ".shown");
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  EXPECT_EQ(shown.readAll(),
            "{\"kind\":\"confirm\",\"message\":\"Restore?\",\"title\":\"T\"}\n"
            "{\"kind\":\"confirm\",\"message\":\"Restore again?\",\"title\":\"T\"}\n"
            "{\"kind\":\"message\",\"message\":\"Cannot start.\",\"title\":\"T\"}\n");
}

}  // namespace
}  // namespace loupewise::shell
