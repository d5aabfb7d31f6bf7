#pragma once
// A place among the password checks that every service process on the same
// records runs or queues at once, so a burst of sign-ins spread over many
// processes is bounded as one process's would be.
#include <optional>
#include <string>

#include "service/service.h"

namespace loupewise::proofing {

// How long a place is held at most: a process that dies holding one frees it then.
inline constexpr std::int64_t kHashSlotLeaseMs = 30'000;

// A taken place; given back when it goes out of scope.
class HashSlot {
 public:
  HashSlot(RecordStore& records, std::string holder) : records_(&records), holder_(std::move(holder)) {}
  HashSlot(HashSlot&& other) noexcept : records_(other.records_), holder_(std::move(other.holder_)) {
    other.records_ = nullptr;
  }
  HashSlot(const HashSlot&) = delete;
  HashSlot& operator=(const HashSlot&) = delete;
  HashSlot& operator=(HashSlot&&) = delete;
  ~HashSlot();

 private:
  RecordStore* records_;
  std::string holder_;
};

// Takes a place for one password check, out of as many as the password gate
// runs and lets wait. None when all are held, and none when the records
// cannot be reached: then the check is refused rather than let through
// unbounded.
std::optional<HashSlot> take_hash_slot(Service& service);

}  // namespace loupewise::proofing
