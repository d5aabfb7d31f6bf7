#include "service/sweep.h"

#include "app/logging.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::sweep";

}  // namespace

Result<std::int64_t> sweep_expired(Service& service) {
  auto removed = service.records.purge_expired(service.now());
  if (!removed) return storage_failure(removed.error());
  return *removed;
}

PeriodicSweep::PeriodicSweep(Service& service, std::chrono::milliseconds interval)
    : task_(interval, [&service] {
        auto removed = sweep_expired(service);
        if (!removed) log::error(kLog, "The sweep of expired sessions failed: " + removed.error().message);
        else if (*removed > 0) log::info(kLog, "Removed " + std::to_string(*removed) + " expired sessions and tokens");
      }) {}

}  // namespace loupewise::proofing
