#pragma once
// The fixed application configuration of the desktop shell.
#include <QSize>
#include <QString>
#include <QtGlobal>

#include "app/version.h"

namespace loupewise::shell {

inline constexpr char kProductName[] = "Loupewise";
inline constexpr char kIdentifier[] = "com.loupewise.app";
inline constexpr char kDescription[] = "High-performance local photography culling tool";

// The one window.
inline constexpr char kMainWindowLabel[] = "main";
inline constexpr char kMainWindowTitle[] = "Loupewise";
inline constexpr QSize kMainWindowSize{1180, 750};
inline constexpr QSize kMainWindowMinimumSize{1080, 720};

// The page the window opens, served from the resources in the executable.
inline constexpr char kStartUrl[] = "app://localhost/";

// The log target of the shell's own lines.
inline constexpr char kLogTarget[] = "loupewise_lib";

// The event that carries each back-end log line to the page.
inline constexpr char kLogLineEvent[] = "log://line";

// Set only by end-to-end tests: a file of queued folder-picker answers.
inline constexpr char kScriptedPicksVariable[] = "LOUPEWISE_TEST_FOLDER_PICKS";
// Set only by end-to-end tests: a file of queued message-box answers.
inline constexpr char kScriptedDialogsVariable[] = "LOUPEWISE_TEST_DIALOG_ANSWERS";
// Set only by end-to-end tests: a file that records opened links.
inline constexpr char kOpenedLinksVariable[] = "LOUPEWISE_TEST_OPENED_LINKS";
// Set only by end-to-end tests: the folder cards are looked for below, in
// place of /media, /run/media and /mnt.
inline constexpr char kMediaRootVariable[] = "LOUPEWISE_TEST_MEDIA_ROOT";
// Set to "1" only by end-to-end tests: the test entry points of the desktop
// services (simulated drags, menu clicks).
inline constexpr char kTestEntryPointsVariable[] = "LOUPEWISE_TEST_HOOKS";

// The value of the end-to-end test variable `name`. Builds without the test
// hooks (release builds) read no such variable and always answer empty.
inline QString test_variable(const char* name) {
#if LOUPEWISE_TEST_HOOKS
  return qEnvironmentVariable(name);
#else
  (void)name;
  return {};
#endif
}

}  // namespace loupewise::shell
