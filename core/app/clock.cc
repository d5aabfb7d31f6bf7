#include "app/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace loupewise {

std::int64_t unix_seconds() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return secs < 0 ? 0 : secs;
}

namespace {

// Writes `value` as `width` decimal digits (zero-padded) at `out`.
char* put_digits(char* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

}  // namespace

std::string catalogue_timestamp(std::int64_t seconds) {
  // Calendar arithmetic instead of gmtime_r and printf: a scan formats one
  // timestamp per file.
  using namespace std::chrono;
  const sys_seconds t{std::chrono::seconds(seconds)};
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{t - day};
  const int y = static_cast<int>(date.year());
  if (y < 0 || y > 9999) {
    std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
  }
  std::string text(19, '\0');
  char* p = text.data();
  p = put_digits(p, static_cast<unsigned>(y), 4);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(date.month()), 2);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(date.day()), 2);
  *p++ = 'T';
  p = put_digits(p, static_cast<unsigned>(time.hours().count()), 2);
  *p++ = ':';
  p = put_digits(p, static_cast<unsigned>(time.minutes().count()), 2);
  *p++ = ':';
  put_digits(p, static_cast<unsigned>(time.seconds().count()), 2);
  return text;
}

std::string catalogue_now() { return catalogue_timestamp(unix_seconds()); }

}  // namespace loupewise
