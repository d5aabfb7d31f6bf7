#include "startup_failure.h"

#include <cstdio>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/restore.h"

namespace loupewise::shell {
namespace {

constexpr std::string_view kTarget = "loupewise_lib";
const QString kTitle = QStringLiteral("Loupewise cannot open its catalogue");

QString qtext(const std::string& text) { return QString::fromStdString(text); }

void print(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void show(Dialogs& dialogs, const std::string& text) {
  message_and_wait(dialogs, DialogText{kTitle, qtext(text), {}, {}}, MessageLevel::Error);
}

// Asks whether to restore the newest backup; true for yes.
bool ask_to_restore(Dialogs& dialogs, const StartupFailure& failure) {
  const QString question = qtext(startup_failure_text(failure)) +
                           "\n\nRestore the newest backup that opens cleanly? The current catalogue file is moved aside "
                           "and kept, not deleted.";
  return confirm_and_wait(dialogs, DialogText{kTitle, question, QStringLiteral("Restore"), QStringLiteral("Quit")});
}

}  // namespace

std::optional<Core> start_core_or_explain(Host& host, const std::filesystem::path& app_data_dir, Dialogs& dialogs) {
  auto core = start_core(host);
  if (core) return std::move(*core);
  print(core.error());
  const StartupFailure failure = explain_startup_failure(app_data_dir, core.error());
  if (!failure.restorable) {
    show(dialogs, startup_failure_text(failure));
    return std::nullopt;
  }
  if (!ask_to_restore(dialogs, failure)) return std::nullopt;

  const auto backup = *failure.newest_backup;
  auto aside = restore_backup(app_data_dir, backup);
  if (!aside) {
    print(aside.error());
    show(dialogs, aside.error() + "\n\n" + startup_failure_text(failure));
    return std::nullopt;
  }
  log::warn(kTarget, "Restored the catalogue from " + path_to_text(backup) +
                         (*aside ? "; the file that could not be read is kept as " + path_to_text(**aside) : ""));

  auto again = start_core(host);
  if (again) return std::move(*again);
  print(again.error());
  show(dialogs, startup_failure_text(explain_startup_failure(app_data_dir, again.error())));
  return std::nullopt;
}

}  // namespace loupewise::shell
