#pragma once
// Large command answers take a cheaper road to the page than the web
// channel: the bridge keeps the answer's JSON here and the page reads it
// once from ipc://localhost/<token> (see AnswerSchemeHandler).
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace loupewise::shell {

class AnswerStore {
 public:
  // Keeps `json` until it is taken and returns the URL that names it. An
  // answer nobody takes is dropped after `keep_for` (a page that reloaded
  // never asks for it).
  QString put(QByteArray json);

  // Hands over and forgets the answer at `url`; none when there is none.
  std::optional<QByteArray> take(const QUrl& url);

  std::chrono::seconds keep_for{120};

 private:
  struct Entry {
    QByteArray json;
    std::chrono::steady_clock::time_point stored;
  };
  std::mutex mutex_;
  std::map<QString, Entry> answers_;
};

// Serves ipc://localhost/<token> from the store, each answer once.
class AnswerSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AnswerSchemeHandler(AnswerStore& store, QObject* parent) : QWebEngineUrlSchemeHandler(parent), store_(store) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  AnswerStore& store_;
};

}  // namespace loupewise::shell
