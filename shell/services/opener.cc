#include "services/opener.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "services/scripted_answers.h"

namespace loupewise::shell {
namespace {

std::string refusal(const std::string& text, const std::string& why) {
  return "Refused to open \"" + text + "\": " + why;
}

// A mail link fills in a message and nothing else: an address (one that
// hides no further parameters), a subject and a body. Attachments ("attach",
// "attachment"), copies and any other header are refused, so a link cannot
// make the mail program pick up a local file or write to others.
std::expected<void, std::string> check_mail_link(const std::string& text, const QUrl& url) {
  const QString address = url.path(QUrl::FullyDecoded);
  if (address.isEmpty()) return std::unexpected(refusal(text, "the link has no address"));
  if (address.contains('?') || address.contains('&'))
    return std::unexpected(refusal(text, "the address carries parameters"));
  if (url.hasFragment()) return std::unexpected(refusal(text, "a mailto link has no fragment"));
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
    const QString name = key.toLower();
    if (name != "subject" && name != "body")
      return std::unexpected(refusal(text, "a mailto link may carry only subject and body, not \"" +
                                               key.toStdString() + "\""));
  }
  return {};
}

}  // namespace

std::expected<QUrl, std::string> checked_link(const std::string& text) {
  const QUrl url(QString::fromStdString(text));
  const QString scheme = url.scheme().toLower();
  const bool web = scheme == "http" || scheme == "https";
  const bool mail = scheme == "mailto";
  if (!url.isValid() || !(web || mail))
    return std::unexpected(refusal(text, "only http, https and mailto links are opened"));
  if (web && url.host().isEmpty()) return std::unexpected(refusal(text, "the link has no host"));
  if (mail)
    if (auto ok = check_mail_link(text, url); !ok) return std::unexpected(ok.error());
  return url;
}

std::expected<void, std::string> open_link(const std::string& text, const QString& record_file) {
  auto url = checked_link(text);
  if (!url) return std::unexpected(url.error());
  if (!record_file.isEmpty()) {
    append_scripted_record(record_file, url->toString(QUrl::FullyEncoded).toUtf8());
    return {};
  }
  if (!QDesktopServices::openUrl(*url)) return std::unexpected("No application could open " + text);
  return {};
}

}  // namespace loupewise::shell
