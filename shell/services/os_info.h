#pragma once
// What the page may ask about the operating system: the user's locale as a
// BCP 47 tag and the platform name.
#include <QString>

#include <functional>

namespace loupewise::shell {

// The BCP 47 tag of a POSIX locale name: "zh_CN.UTF-8" gives "zh-CN",
// "sr_RS@latin" gives "sr-RS", "en" gives "en". Empty for "C", "POSIX" and
// names of any other form.
QString bcp47_from_posix_locale(const QString& name);

// The locale of the user's messages: the first of LC_ALL, LC_MESSAGES and
// LANG that is set (read through `variable`), as a BCP 47 tag. Empty when
// none is set or the one set names no language.
QString locale_from_environment(const std::function<QString(const char*)>& variable);

// locale_from_environment() of this process.
QString system_locale_tag();

// The platform name the page expects: "linux", "windows" or "macos".
QString platform_name();

}  // namespace loupewise::shell
