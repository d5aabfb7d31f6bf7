#include "service/mail_notice.h"

#include <sodium.h>

#include <ctime>

namespace loupewise::proofing {
namespace {

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// A header value on one line: line breaks and other controls become spaces.
std::string one_line(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out.push_back(c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c));
  return out;
}

bool plain_ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

std::string rfc5322_date(std::int64_t now_ms) {
  std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace

MailRecord selection_notice(const ProjectRecord& project, const std::string& person, std::size_t pick_count,
                            const std::string& to_address, const std::string& public_url, std::string id,
                            std::int64_t now) {
  const std::string who = person.empty() ? "Your client" : person;
  const std::string photos = pick_count == 1 ? "1 photo" : std::to_string(pick_count) + " photos";
  MailRecord mail;
  mail.id = std::move(id);
  mail.to_address = to_address;
  mail.subject = "New selection: " + project.name;
  mail.body = who + " sent a selection of " + photos + " in \"" + project.name + "\".\n\n" +
              "Sync the project in Loupewise to see the picks and comments.\n" +
              "The gallery: " + public_url + "/en/select/" + project.slug + "\n";
  mail.created_at = mail.next_attempt_at = now;
  return mail;
}

std::string mime_message(const MailRecord& mail, const std::string& from, std::int64_t now) {
  const std::string subject = one_line(mail.subject);
  std::string out;
  out += "Date: " + rfc5322_date(now) + "\r\n";
  out += "From: " + one_line(from) + "\r\n";
  out += "To: " + one_line(mail.to_address) + "\r\n";
  out += "Message-ID: <" + one_line(mail.id) + "@loupewise-proofing>\r\n";
  out += "Subject: " + (plain_ascii(subject) ? subject : "=?UTF-8?B?" + base64(subject) + "?=") + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  std::string body;
  for (char c : mail.body) {
    if (c == '\n') body += "\r\n";
    else body.push_back(c);
  }
  const std::string encoded = base64(body);
  for (std::size_t at = 0; at < encoded.size(); at += 76) out += encoded.substr(at, 76) + "\r\n";
  return out;
}

}  // namespace loupewise::proofing
