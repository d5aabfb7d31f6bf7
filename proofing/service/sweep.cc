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
    : service_(service), interval_(interval), thread_([this] { loop(); }) {}

PeriodicSweep::~PeriodicSweep() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_changed_.notify_all();
  thread_.join();
}

void PeriodicSweep::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    auto removed = sweep_expired(service_);
    if (!removed) log::error(kLog, "The sweep of expired sessions failed: " + removed.error().message);
    else if (*removed > 0) log::info(kLog, "Removed " + std::to_string(*removed) + " expired sessions and tokens");
    lock.lock();
    stop_changed_.wait_for(lock, interval_, [this] { return stopping_; });
  }
}

}  // namespace loupewise::proofing
