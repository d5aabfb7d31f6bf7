#include "web/close_flush.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace loupewise::shell {
namespace {

// A script's answer cannot be a promise, so the flush marks its end on the
// window and the shell looks for the mark.
constexpr auto kStartFlush = R"JS((() => {
  if (typeof window.loupewiseFlushRatings !== 'function') return 'absent';
  window.loupewiseCloseFlushSettled = false;
  const settle = () => { window.loupewiseCloseFlushSettled = true; };
  try {
    Promise.resolve(window.loupewiseFlushRatings()).then(settle, settle);
  } catch (error) {
    settle();
  }
  return 'started';
})())JS";

constexpr auto kFlushSettled = "window.loupewiseCloseFlushSettled === true";

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

void flush_page_before_close(QWebEnginePage& page, std::chrono::milliseconds timeout, std::function<void()> done) {
  // Owns the timers; goes with the page, so nothing fires once it is gone.
  auto* waiting = new QObject(&page);
  auto pending = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [pending, waiting] {
    if (!*pending) return;
    auto run = std::exchange(*pending, nullptr);
    waiting->deleteLater();
    run();
  };
  QTimer::singleShot(timeout, waiting, finish);

  auto* poll = new QTimer(waiting);
  poll->setInterval(kPollInterval);
  QObject::connect(poll, &QTimer::timeout, waiting, [&page, finish] {
    page.runJavaScript(kFlushSettled, QWebEngineScript::MainWorld, [finish](const QVariant& settled) {
      if (settled.toBool()) finish();
    });
  });
  // An answer that is no text (the page went away meanwhile) waits for the
  // timeout like a page that does not answer.
  page.runJavaScript(kStartFlush, QWebEngineScript::MainWorld, [poll = QPointer(poll), finish](const QVariant& answer) {
    if (answer.toString() == QLatin1String("absent")) return finish();
    if (answer.toString() == QLatin1String("started") && poll) poll->start();
  });
}

}  // namespace loupewise::shell
