#include "services/dialogs.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>

#include "app_config.h"
#include "services/scripted_answers.h"

namespace loupewise::shell {
namespace {

QString title_or_product(const QString& title) { return title.isEmpty() ? QString(kProductName) : title; }

QMessageBox::Icon icon_for(MessageLevel level) {
  switch (level) {
    case MessageLevel::Info:
      return QMessageBox::Information;
    case MessageLevel::Warning:
      return QMessageBox::Warning;
    case MessageLevel::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// Runs `show` and waits in an event loop until it calls its `done`, which
// may happen before `show` returns (a scripted answer).
void wait_for(const std::function<void(std::function<void()>)>& show) {
  QEventLoop loop;
  bool finished = false;
  show([&] {
    finished = true;
    loop.quit();
  });
  if (!finished) loop.exec();
}

// Takes the scripted answer for a box and records the box.
QByteArray take_answer(const QString& answers_file, const char* kind, const DialogText& text) {
  const QJsonObject shown{{"kind", kind}, {"title", title_or_product(text.title)}, {"message", text.message}};
  append_scripted_record(answers_file + ".shown", QJsonDocument(shown).toJson(QJsonDocument::Compact));
  return take_scripted_line(answers_file).value_or(QByteArray());
}

}  // namespace

Dialogs::Dialogs(QString scripted_answers) : scripted_answers_(std::move(scripted_answers)) {}

void Dialogs::confirm(const DialogText& text, std::function<void(bool)> done) {
  if (!scripted_answers_.isEmpty()) {
    done(take_answer(scripted_answers_, "confirm", text).trimmed().toLower() == "yes");
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Question, title_or_product(text.title), text.message,
                              QMessageBox::NoButton, parent_);
  QPushButton* yes = box->addButton(text.ok_label.isEmpty() ? QStringLiteral("Yes") : text.ok_label,
                                    QMessageBox::YesRole);
  QPushButton* no = box->addButton(text.cancel_label.isEmpty() ? QStringLiteral("No") : text.cancel_label,
                                   QMessageBox::NoRole);
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, yes, done = std::move(done)] { done(box->clickedButton() == yes); });
  box->open();
}

void Dialogs::message(const DialogText& text, MessageLevel level, std::function<void()> done) {
  if (!scripted_answers_.isEmpty()) {
    take_answer(scripted_answers_, "message", text);
    done();
    return;
  }
  auto* box = new QMessageBox(icon_for(level), title_or_product(text.title), text.message, QMessageBox::Ok, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)] { done(); });
  box->open();
}

bool confirm_and_wait(Dialogs& dialogs, const DialogText& text) {
  bool yes = false;
  wait_for([&](std::function<void()> done) {
    dialogs.confirm(text, [&yes, done](bool answer) {
      yes = answer;
      done();
    });
  });
  return yes;
}

void message_and_wait(Dialogs& dialogs, const DialogText& text, MessageLevel level) {
  wait_for([&](std::function<void()> done) { dialogs.message(text, level, done); });
}

}  // namespace loupewise::shell
