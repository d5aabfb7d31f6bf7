#pragma once
// The preview engine's process-wide start.
#include <expected>
#include <string>

#include "app/host.h"

namespace loupewise {

// Creates the cache folders and starts the preview workers and the flush
// thread. A failure leaves the program running without previews.
std::expected<void, std::string> start_preview_engine(Host& host);

}  // namespace loupewise
