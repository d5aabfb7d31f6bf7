#include "web/engine_flags.h"

#include <QList>
#include <QtGlobal>

namespace loupewise::shell {
namespace {

// The engine keeps the decoded picture of every photo painted, unused ones
// too, until its discardable memory reaches 512 MB: stepping through a
// folder grew the app by that much. In low-end device mode the bound is an
// eighth of it. (Pictures decoded by the page with createImageBitmap and
// handed to a canvas were measured too: the memory grew as much. So were
// --force-raster-color-profile=srgb, --disable-checker-imaging,
// --num-raster-threads=1 and glibc's malloc tunables for the engine's
// processes: the renderer's private memory grew as much with each.)
constexpr const char* kFlags[] = {"--enable-low-end-device-mode"};

}  // namespace

QByteArray with_engine_flags(const QByteArray& existing) {
  QByteArray out = existing.trimmed();
  const QList<QByteArray> present = out.split(' ');
  for (const char* flag : kFlags) {
    if (present.contains(flag)) continue;
    if (!out.isEmpty()) out += ' ';
    out += flag;
  }
  return out;
}

void add_engine_flags() {
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", with_engine_flags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

}  // namespace loupewise::shell
