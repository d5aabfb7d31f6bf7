#pragma once
// The QApplication of the shell's unit tests, on the offscreen platform
// unless the environment chooses another.
#include <QApplication>

#include <functional>

namespace loupewise::shell::testing {

// Creates the application on first use.
QApplication& qt_test_app();

// Processes events until `done` holds or `timeout_ms` passes; returns `done()`.
bool spin_until(const std::function<bool()>& done, int timeout_ms = 10000);

}  // namespace loupewise::shell::testing
