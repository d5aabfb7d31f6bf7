#include "proofing/proofing_settings.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include "app/json.h"

namespace loupewise::shell {
namespace {

bool is_loopback_host(const QString& host) {
  if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

QString local_name(const std::filesystem::path& path) { return QFile::decodeName(path.native().c_str()); }

// What is wrong with an address that names http or https but cannot be
// read: its port, its host, or (for anything else) what Qt says.
std::string unreadable_address(const QString& text, const QUrl& url) {
  QString authority = text.section("://", 1);
  authority = authority.left(authority.indexOf('/') < 0 ? authority.size() : authority.indexOf('/'));
  authority = authority.section('@', -1);
  const qsizetype colon = authority.startsWith('[') ? authority.indexOf("]:") + 1 : authority.lastIndexOf(':');
  if (colon > 0) {
    bool number = false;
    const int port = authority.mid(colon + 1).toInt(&number);
    if (!number || port < 1 || port > 65535) return "The port must be a number from 1 to 65535";
    authority = authority.left(colon);
  }
  if (authority.isEmpty()) return "The address names no host";
  static const QRegularExpression kHostCharacters(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)$)");
  if (!kHostCharacters.match(authority).hasMatch())
    return "The host name \"" + authority.toStdString() +
           "\" may hold only letters, digits, dots and hyphens (no spaces)";
  return "The address cannot be read: " + url.errorString().toStdString();
}

}  // namespace

std::expected<std::string, std::string> validate_base_url(const std::string& text) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  if (trimmed.isEmpty()) return std::unexpected("Enter the address of the proofing service");
  if (!trimmed.contains("://")) {
    if (trimmed.contains(':') || trimmed.contains("//"))
      return std::unexpected("The address must start with http:// or https://");
    return std::unexpected("The address must start with https:// (for example https://" + trimmed.toStdString() + ")");
  }
  const QString scheme = trimmed.section("://", 0, 0).toLower();
  if (scheme != "http" && scheme != "https")
    return std::unexpected("\"" + scheme.toStdString() +
                           "://\" is not a web address: use https:// (or http:// for a service on this machine)");
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return std::unexpected(unreadable_address(trimmed, url));
  if (url.host().isEmpty()) return std::unexpected("The address names no host");
  if (!url.userInfo().isEmpty()) return std::unexpected("The address must not carry a user name or password");
  if (url.hasQuery() || url.hasFragment() || (!url.path().isEmpty() && url.path() != "/"))
    return std::unexpected("The address must not have a path, query or fragment beyond \"/\"");
  if (scheme == "http" && !is_loopback_host(url.host()))
    return std::unexpected("Use https:// for a service on another machine; plain http:// is only for this machine");
  QUrl base;
  base.setScheme(scheme);
  base.setHost(url.host().toLower());
  base.setPort(url.port());
  return base.toString(QUrl::FullyEncoded).toStdString();
}

std::string base_url_origin(const std::string& base_url) {
  const QUrl url(QString::fromStdString(base_url));
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

ProofingSettings load_proofing_settings(const std::filesystem::path& file) {
  ProofingSettings settings;
  QFile input(local_name(file));
  if (!input.open(QIODevice::ReadOnly)) return settings;
  const auto parsed = Json::parse(input.readAll().toStdString(), nullptr, false);
  if (!parsed.is_object()) return settings;
  if (const auto url = parsed.find("baseUrl"); url != parsed.end() && url->is_string())
    if (auto valid = validate_base_url(url->get<std::string>())) settings.base_url = *valid;
  if (const auto email = parsed.find("email"); email != parsed.end() && email->is_string() &&
                                               !email->get_ref<const std::string&>().empty())
    settings.email = email->get<std::string>();
  return settings;
}

std::expected<void, std::string> save_proofing_settings(const std::filesystem::path& file,
                                                        const ProofingSettings& settings) {
  const Json value{{"baseUrl", settings.base_url},
                   {"email", settings.email ? Json(*settings.email) : Json(nullptr)}};
  QSaveFile output(local_name(file));
  if (!output.open(QIODevice::WriteOnly)) return std::unexpected(output.errorString().toStdString());
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  output.write(text.data(), static_cast<qint64>(text.size()));
  if (!output.commit()) return std::unexpected(output.errorString().toStdString());
  return {};
}

}  // namespace loupewise::shell
