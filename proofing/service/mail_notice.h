#pragma once
// The e-mail that tells a photographer a client sent a selection, and its
// form on the wire (RFC 5322 with one MIME text part in UTF-8).
#include <cstdint>
#include <string>

#include "service/records.h"

namespace loupewise::proofing {

// The message to `to_address` telling that `person` (empty: a client who
// gave no name) sent `pick_count` picks of `project`, with a link to the
// gallery under `public_url`. Due at once.
MailRecord selection_notice(const ProjectRecord& project, const std::string& person, std::size_t pick_count,
                            const std::string& to_address, const std::string& public_url, std::string id,
                            std::int64_t now);

// `mail` as sent from `from` at `now` (ms since 1970): headers without line
// breaks of their own, a subject in an encoded word when it is not plain
// ASCII, the body in base64.
std::string mime_message(const MailRecord& mail, const std::string& from, std::int64_t now);

}  // namespace loupewise::proofing
