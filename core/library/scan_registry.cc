#include "library/scan_registry.h"

#include <mutex>
#include <unordered_map>

namespace loupewise {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, CancelFlag> flags;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

CancelFlag register_scan(const std::string& folder_id) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.flags[folder_id] = flag;
  return flag;
}

void request_scan_cancel(const std::string& folder_id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.flags.find(folder_id); it != r.flags.end()) it->second->store(true);
}

void unregister_scan(const std::string& folder_id, const CancelFlag& flag) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.flags.find(folder_id); it != r.flags.end() && it->second == flag) r.flags.erase(it);
}

}  // namespace loupewise
