#pragma once
// Housekeeping: expired client sessions and desktop tokens are removed, so
// the records do not pile up however many sessions clients open.
#include <chrono>
#include <cstdint>

#include "service/outcome.h"
#include "service/periodic_task.h"
#include "service/service.h"

namespace loupewise::proofing {

// Removes the rows that have expired by the service's clock; answers how many.
Result<std::int64_t> sweep_expired(Service& service);

// Runs sweep_expired at once and then every `interval` on a thread of its
// own, until it goes away. Failures are logged.
class PeriodicSweep {
 public:
  explicit PeriodicSweep(Service& service, std::chrono::milliseconds interval = std::chrono::hours(24));

 private:
  PeriodicTask task_;
};

}  // namespace loupewise::proofing
