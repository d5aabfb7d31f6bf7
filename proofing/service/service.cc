#include "service/service.h"

#include "app/logging.h"

namespace loupewise::proofing {

std::int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Service::Service(RecordStore& records_, BlobStore& blobs_, Settings settings_, Clock clock_)
    : records(records_),
      blobs(blobs_),
      settings(settings_),
      clock(std::move(clock_)),
      code_attempts(records_, "code", settings_.code_attempt_window_ms),
      sign_in_attempts(records_, "sign-in", settings_.sign_in_window_ms),
      sign_in_delays(records_, settings_.sign_in_delays),
      dummy_password_hash(hash_password(random_token(), settings_.password_cost).value_or("")) {
  auto key = records.kept_secret("media", random_hex(32));
  if (!key) log::warn("loupewise_proofing", "The media key cannot be kept; media URLs end when the service stops: " + key.error());
  media_key = key ? *key : random_hex(32);
}

}  // namespace loupewise::proofing
