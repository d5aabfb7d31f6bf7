#include "service/mail_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "app/logging.h"
#include "service/mail_notice.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::mail";
constexpr std::int64_t kFirstRetryMs = 60'000;
constexpr std::int64_t kLongestRetryMs = 6LL * 60 * 60 * 1000;
// A claimed message is held back this long, so a process that died while
// sending it leaves it to be tried again.
constexpr std::int64_t kClaimHoldMs = 10LL * 60 * 1000;
constexpr int kBatch = 20;

struct Reading {
  const std::string* text;
  std::size_t at = 0;
};

std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* reading = static_cast<Reading*>(user);
  std::size_t n = std::min(size * count, reading->text->size() - reading->at);
  std::copy_n(reading->text->data() + reading->at, n, buffer);
  reading->at += n;
  return n;
}

bool loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// The scheme and host of `url`, as libcurl reads it.
std::expected<std::pair<std::string, std::string>, std::string> scheme_and_host(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::unexpected("The mail server address is not a URL: use smtps://HOST:PORT or smtp://HOST:PORT");
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  std::pair<std::string, std::string> out{scheme ? scheme : "", host ? host : ""};
  curl_free(scheme);
  curl_free(host);
  return out;
}

bool clean_address(const std::string& address) {
  return !address.empty() && address.size() <= 320 &&
         std::none_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x21 || c == 0x7f || c == '<' || c == '>'; });
}

}  // namespace

std::expected<void, std::string> check_smtp_url(const std::string& url) {
  auto parts = scheme_and_host(url);
  if (!parts) return std::unexpected(parts.error());
  if (parts->first != "smtp" && parts->first != "smtps")
    return std::unexpected("The mail server address must start with smtps:// or smtp://");
  if (parts->second.empty()) return std::unexpected("The mail server address names no host");
  return {};
}

std::expected<void, std::string> send_mail(const SmtpSettings& smtp, const MailRecord& mail, std::int64_t now) {
  auto parts = scheme_and_host(smtp.url);
  if (!parts) return std::unexpected(parts.error());
  if (!clean_address(mail.to_address) || !clean_address(smtp.from))
    return std::unexpected("The sender or the recipient is not a plain e-mail address");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected("Could not start a mail connection");
  const std::string message = mime_message(mail, smtp.from, now);
  Reading reading{&message};
  const std::string from = "<" + smtp.from + ">";
  const std::string to = "<" + mail.to_address + ">";
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(curl_slist_append(nullptr, to.c_str()),
                                                                         curl_slist_free_all);
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, smtp.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // STARTTLS is required unless the server is on this machine.
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   parts->first == "smtp" && loopback_host(parts->second) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  if (!smtp.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, smtp.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, smtp.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_message);
  curl_easy_setopt(c, CURLOPT_READDATA, &reading);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  CURLcode result = curl_easy_perform(c);
  if (result != CURLE_OK) {
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    std::string why = error[0] ? error : curl_easy_strerror(result);
    return std::unexpected(code ? why + " (server answered " + std::to_string(code) + ")" : why);
  }
  return {};
}

std::int64_t next_mail_attempt(int attempts, std::int64_t now) {
  std::int64_t wait = kFirstRetryMs;
  for (int i = 1; i < attempts && wait < kLongestRetryMs; ++i) wait *= 2;
  return now + std::min(wait, kLongestRetryMs);
}

MailSender::MailSender(Service& service, SmtpSettings smtp, std::chrono::milliseconds poll)
    : service_(service), smtp_(std::move(smtp)), task_(poll, [this] { send_due(); }) {}

void MailSender::send_due() {
  auto due = service_.records.claim_mail(service_.now(), kClaimHoldMs, kBatch);
  if (!due) return log::warn(kLog, "Could not read the mail waiting to go out: " + due.error());
  for (const auto& mail : *due) {
    auto sent = send_mail(smtp_, mail, service_.now());
    if (sent) {
      if (auto done = service_.records.mail_sent(mail.id); !done)
        log::warn(kLog, "Mail " + mail.id + " went out but stays queued: " + done.error());
      else log::info(kLog, "Mail " + mail.id + " went out");
      continue;
    }
    auto next = next_mail_attempt(mail.attempts, service_.now());
    log::warn(kLog, "Mail " + mail.id + " not sent (try " + std::to_string(mail.attempts) + "): " + sent.error() +
                        "; trying again in " + std::to_string((next - service_.now()) / 1000) + " s");
    if (auto kept = service_.records.mail_failed(mail.id, next, sent.error()); !kept)
      log::warn(kLog, "Could not note the failed mail " + mail.id + ": " + kept.error());
  }
}

}  // namespace loupewise::proofing
