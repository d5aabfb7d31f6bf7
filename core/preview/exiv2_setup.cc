/*
 * Applies exiv2's global settings under std::call_once, so simultaneous first callers wait until
 * the one running them has finished.
 */
#include "preview/exiv2_setup.h"

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>

#include <mutex>

namespace loupewise::preview {
namespace {

std::mutex toolkit_mutex;

// The toolkit passes true to lock and false to unlock.
void lock_toolkit(void*, bool lock) {
  if (lock) toolkit_mutex.lock();
  else toolkit_mutex.unlock();
}

}  // namespace

void prepare_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::enableBMFF(true);
    Exiv2::XmpParser::initialize(lock_toolkit, nullptr);
  });
}

}  // namespace loupewise::preview
