#include "service/hash_slot.h"

#include "app/ids.h"
#include "app/logging.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::hash_slot";

}  // namespace

HashSlot::~HashSlot() {
  if (!records_) return;
  // A place that cannot be given back frees itself when its lease runs out.
  if (auto left = records_->leave_hash_slot(holder_); !left)
    log::warn(kLog, "Cannot give back a password check's place: " + left.error());
}

std::optional<HashSlot> take_hash_slot(Service& service) {
  const auto& gate = password_gate();
  std::string holder = new_uuid_v4();
  auto entered =
      service.records.enter_hash_slot(holder, service.now(), kHashSlotLeaseMs, gate.limit() + gate.max_waiting());
  if (!entered) {
    log::warn(kLog, "Cannot take a place for a password check; refusing it: " + entered.error());
    return std::nullopt;
  }
  if (!*entered) return std::nullopt;
  return HashSlot(service.records, std::move(holder));
}

}  // namespace loupewise::proofing
