#pragma once
// Opens web and mail links from the page with the desktop's default
// handler. Only http, https and mailto links go out (a mail link with a
// subject and body at most: no attachment, no copies); anything else (file:,
// javascript:, custom schemes) is refused, so the page cannot start local
// programs or open local files this way.
//
// For end-to-end tests: when LOUPEWISE_TEST_OPENED_LINKS names a file, links
// are appended to it, one a line, instead of being opened.
#include <QString>
#include <QUrl>

#include <expected>
#include <string>

namespace loupewise::shell {

// The link `text` names when it may be opened: an absolute http or https URL
// with a host, or a mailto URL with an address and no parameters but
// `subject` and `body` (any case). Otherwise the reason it is refused.
std::expected<QUrl, std::string> checked_link(const std::string& text);

// Opens `text` after checking it. With `record_file` set, appends the link
// there instead. GUI thread.
std::expected<void, std::string> open_link(const std::string& text, const QString& record_file);

}  // namespace loupewise::shell
