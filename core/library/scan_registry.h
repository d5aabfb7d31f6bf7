#pragma once
// The scan cancellation registry: one shared flag per folder being scanned,
// process-wide, behind its own lock that is held only for single map
// operations.
#include <atomic>
#include <memory>
#include <string>

namespace loupewise {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Stores a fresh, cleared flag under `folder_id`, replacing any earlier one,
// and returns it for the scan to poll.
CancelFlag register_scan(const std::string& folder_id);

// Sets the flag stored under `folder_id`; does nothing when there is none.
void request_scan_cancel(const std::string& folder_id);

// Removes the entry of a completed scan, provided it still holds `flag`
// (a newer scan of the same folder keeps its own).
void unregister_scan(const std::string& folder_id, const CancelFlag& flag);

}  // namespace loupewise
