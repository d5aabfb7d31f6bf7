#include "service/service.h"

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
      code_attempts(settings_.code_attempt_window_ms),
      dummy_password_hash(hash_password(random_token(), settings_.password_cost).value_or("")) {}

}  // namespace loupewise::proofing
