#pragma once
// Clients' comments on photos: plain text, one per photo and person,
// editable until the selection is submitted.
#include <string>
#include <vector>

#include "service/client_access.h"

namespace loupewise::proofing {

// The most characters (Unicode code points) a comment holds.
inline constexpr std::size_t kLongestComment = 1000;

// The comment as stored: trimmed, in NFC, lines kept. Fails when it is
// longer than kLongestComment or holds control or formatting characters
// other than line breaks.
Result<std::string> readable_comment(const std::string& text);

// Writes the comment of the session's person on a photo of its project (an
// empty one removes it); refused after submission. Answers the comment as
// stored.
Result<CommentRecord> comment_photo(Service& service, const OpenProject& open, const std::string& photo_id,
                                    const std::string& text);

// Every comment on the project's photos, of every person.
Result<std::vector<CommentRecord>> project_comments(Service& service, const std::string& project_id);

}  // namespace loupewise::proofing
