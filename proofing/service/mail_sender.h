#pragma once
// Sends the mail the service queues (mail to photographers) through an SMTP
// server, from a thread of its own: a message stays queued in the records
// until the server took it, and a refused or unreachable server is tried
// again later, so a submission never waits for, or fails with, the mail.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "service/periodic_task.h"
#include "service/service.h"

namespace loupewise::proofing {

struct SmtpSettings {
  // smtps://HOST[:PORT] (TLS from the start) or smtp://HOST[:PORT] (STARTTLS
  // required; a loopback host may go without TLS).
  std::string url;
  std::string user;      // none: no login
  std::string password;  // never logged
  std::string from;      // the sender's address
};

// Checks a mail server address: error text for anything but the forms above.
std::expected<void, std::string> check_smtp_url(const std::string& url);

// Hands one message to the mail server; the error says why it did not take it.
std::expected<void, std::string> send_mail(const SmtpSettings& smtp, const MailRecord& mail, std::int64_t now);

// When a message tried `attempts` times is tried next: 1 minute after the
// first try, doubling up to 6 hours.
std::int64_t next_mail_attempt(int attempts, std::int64_t now);

// Sends what is due every `poll` until destroyed. Safe beside other service
// processes on one PostgreSQL store: each message is claimed by one.
class MailSender {
 public:
  MailSender(Service& service, SmtpSettings smtp, std::chrono::milliseconds poll = std::chrono::seconds(5));

 private:
  void send_due();

  Service& service_;
  const SmtpSettings smtp_;
  PeriodicTask task_;  // last: it runs send_due until it goes away
};

}  // namespace loupewise::proofing
