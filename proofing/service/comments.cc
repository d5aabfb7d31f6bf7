#include "service/comments.h"

#include "service/text.h"

namespace loupewise::proofing {
namespace {

std::size_t code_points(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

Result<std::string> readable_comment(const std::string& text) {
  std::string given = trimmed(text);
  std::erase(given, '\r');
  // Line breaks are the only control characters a comment may hold: each line
  // is held to the rules of names.
  std::string out;
  std::size_t start = 0;
  while (start <= given.size()) {
    auto end = std::min(given.find('\n', start), given.size());
    auto line = readable_name(std::string_view(given).substr(start, end - start), "comment");
    if (!line) return fail(Fault::bad_request, line.error());
    if (start > 0) out += '\n';
    out += *line;
    start = end + 1;
  }
  if (code_points(out) > kLongestComment)
    return fail(Fault::bad_request, "A comment holds at most " + std::to_string(kLongestComment) + " characters");
  return out;
}

Result<CommentRecord> comment_photo(Service& service, const OpenProject& open, const std::string& photo_id,
                                    const std::string& text) {
  auto readable = readable_comment(text);
  if (!readable) return std::unexpected(readable.error());
  CommentRecord comment{photo_id, open.session.person, std::move(*readable), service.now()};
  auto outcome = service.records.set_comment(open.project.id, comment);
  if (!outcome) return storage_failure(outcome.error());
  switch (*outcome) {
    case CommentOutcome::saved: return comment;
    case CommentOutcome::submitted:
      return fail(Fault::conflict, "The selection has been submitted and can no longer change");
    case CommentOutcome::no_such_photo: return fail(Fault::not_found, "Photo not found");
  }
  return fail(Fault::internal, "unexpected comment outcome");
}

Result<std::vector<CommentRecord>> project_comments(Service& service, const std::string& project_id) {
  auto comments = service.records.list_comments(project_id);
  if (!comments) return storage_failure(comments.error());
  return std::move(*comments);
}

}  // namespace loupewise::proofing
