#include "http/address_limit.h"

namespace loupewise::proofing::http {

bool AddressLimit::take(const std::string& address) {
  std::lock_guard lock(mutex_);
  int& held = held_[address];
  if (held >= cap_) return false;
  ++held;
  return true;
}

void AddressLimit::give_back(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto found = held_.find(address);
  if (found == held_.end()) return;
  if (--found->second <= 0) held_.erase(found);
}

}  // namespace loupewise::proofing::http
