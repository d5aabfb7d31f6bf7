/*
 * Works out the user's language tag from the locale variables and names the platform.
 * system_locale_tag() passes the real environment to locale_from_environment(), which picks one
 * value and has bcp47_from_posix_locale() convert it.
 */
#include "services/os_info.h"

#include <QRegularExpression>

namespace loupewise::shell {

QString bcp47_from_posix_locale(const QString& name) {
  // language[_territory][.codeset][@modifier], also with "-" between parts.
  static const QRegularExpression form(
      "^([A-Za-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Za-z]{2}|[0-9]{3}))?(?:\\.[^@]*)?(?:@.*)?$");
  const QRegularExpressionMatch match = form.match(name);
  // "en_USA" ends here: after "en" the pattern takes four letters, two letters or three digits,
  // and not three letters.
  if (!match.hasMatch()) return {};
  QString tag = match.captured(1).toLower();
  if (const QString script = match.captured(2); !script.isEmpty())
    tag += '-' + script.left(1).toUpper() + script.mid(1).toLower();
  if (const QString region = match.captured(3); !region.isEmpty()) tag += '-' + region.toUpper();
  return tag;
}

QString locale_from_environment(const std::function<QString(const char*)>& variable) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = variable(name);
    // The first non-empty variable decides even if it converts to nothing: LC_ALL=C with
    // LANG=zh_CN gives an empty tag, not "zh-CN".
    if (!value.isEmpty()) return bcp47_from_posix_locale(value);
  }
  return {};
}

QString system_locale_tag() {
  return locale_from_environment([](const char* name) { return qEnvironmentVariable(name); });
}

QString platform_name() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}

}  // namespace loupewise::shell
