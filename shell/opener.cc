/*
 * Checks a link's text against a short list of schemes and hands what passes to the desktop. With
 * a record file named, the link is appended there instead and nothing is opened.
 */
#include "opener.h"

#include <QDesktopServices>

#include "scripted_answers.h"

namespace loupewise::shell {

std::expected<QUrl, std::string> checked_link(const std::string& text) {
  const QUrl url(QString::fromStdString(text));
  const QString scheme = url.scheme().toLower();
  const bool web = scheme == "http" || scheme == "https";
  const bool mail = scheme == "mailto";
  if (!url.isValid() || !(web || mail))
    return std::unexpected("Refused to open \"" + text + "\": only http, https and mailto links are opened");
  if (web && url.host().isEmpty()) return std::unexpected("Refused to open \"" + text + "\": the link has no host");
  if (mail && url.path().isEmpty())
    return std::unexpected("Refused to open \"" + text + "\": the link has no address");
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
