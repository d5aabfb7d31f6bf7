#include "web/answer_store.h"

#include <QBuffer>
#include <QUrl>
#include <QUuid>
#include <QWebEngineUrlRequestJob>

namespace loupewise::shell {
namespace {
constexpr char kHost[] = "localhost";
}

QString AnswerStore::put(QByteArray json) {
  const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  std::erase_if(answers_, [&](const auto& entry) { return now - entry.second.stored > keep_for; });
  answers_.emplace(token, Entry{std::move(json), now});
  return QStringLiteral("ipc://localhost/") + token;
}

std::optional<QByteArray> AnswerStore::take(const QUrl& url) {
  if (url.scheme() != "ipc" || url.host() != kHost) return std::nullopt;
  const QString token = url.path().mid(1);
  std::lock_guard lock(mutex_);
  auto found = answers_.find(token);
  if (found == answers_.end()) return std::nullopt;
  QByteArray json = std::move(found->second.json);
  answers_.erase(found);
  return json;
}

void AnswerSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  auto json = store_.take(job->requestUrl());
  if (!json) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(std::move(*json));
  buffer->open(QIODevice::ReadOnly);
  job->reply("application/json; charset=utf-8", buffer);
}

}  // namespace loupewise::shell
