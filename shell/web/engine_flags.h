#pragma once
// The web engine's own settings the app starts it with, given to Qt
// WebEngine through QTWEBENGINE_CHROMIUM_FLAGS.
#include <QByteArray>

namespace loupewise::shell {

// `existing` (the variable's value, flags separated by spaces) with each of
// the app's engine flags that is not in it appended.
QByteArray with_engine_flags(const QByteArray& existing);

// Sets QTWEBENGINE_CHROMIUM_FLAGS to with_engine_flags() of its value. Call
// before the QApplication exists.
void add_engine_flags();

}  // namespace loupewise::shell
