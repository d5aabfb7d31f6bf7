// loupewise: the desktop app. One window with the front end in a web view,
// the core behind it, one running instance per app data directory.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/logging.h"
#include "app/paths.h"
#include "app_config.h"
#include "web/bridge.h"
#include "web/engine_flags.h"
#include "centring.h"
#include "command_line.h"
#include "freed_memory.h"
#include "services/dialogs.h"
#include "services/folder_picker.h"
#include "gui_thread.h"
#include "cards/card_watcher.h"
#include "cards/mount_table_watcher.h"
#include "launch_folders.h"
#include "main_window.h"
#include "services/process_control.h"
#include "qt_host.h"
#include "services/service_table.h"
#include "services/services.h"
#include "single_instance.h"
#include "startup_failure.h"
#include "termination.h"
#include "updater/update_settings.h"
#include "updater/updater.h"
#include "preview/cache.h"
#include "web/asset_access.h"
#include "web/url_schemes.h"
#include "proofing/proofing_account.h"

namespace {

using namespace loupewise;
using namespace loupewise::shell;

constexpr int kMinimumCommandWorkers = 8;

QString local_path(const std::filesystem::path& path) { return QFile::decodeName(path.native().c_str()); }

struct Ending {
  int code = 0;
  bool ran = false;                   // the app ran (this was the first instance and it started)
  ProcessControl* process = nullptr;  // set when it ran
  SingleInstance* instance = nullptr; // set when this process became the primary instance
};

// Offers the desktop services to the page of `window`.
void add_services(ShellServices& services, MainWindow& window, FolderPicker& picker, Dialogs& dialogs,
                  QThreadPool& pool, ProcessControl& process, Updater& updater, ProofingAccount& proofing) {
  add_dialog_services(services, picker, dialogs, pool);
  add_system_services(services, test_variable(kOpenedLinksVariable));
  add_window_services(services, window, process);
  add_file_services(services, pool);
  add_menu_and_drag_services(services, window, window.view());
  add_updater_services(services, updater);
  add_proofing_services(services, proofing);
  if (test_variable(kTestEntryPointsVariable) == "1") add_test_services(services, window, window.view());
}

// The folders and photos a launch with `arguments` (the program name first)
// in `working_dir` asks to open.
QStringList requested_folders(const QStringList& arguments, const QString& working_dir) {
  return parse_command_line(arguments.mid(1), working_dir).paths;
}

// Runs the app until its window closes.
Ending run(int& argc, char** argv) {
  QApplication app(argc, argv);
  // Taken before an update can put another file at this path.
  const QString executable = QCoreApplication::applicationFilePath();
  const std::filesystem::path data_dir = default_app_data_dir();
  const QString data_dir_text = local_path(data_dir);

  // Boxes before the window exists (a refused path, a failed start) have no parent.
  auto* dialogs = new Dialogs(test_variable(kScriptedDialogsVariable));
  const QStringList folders = requested_folders(app.arguments(), QDir::currentPath());
  if (const QList<RefusedPath> refused = paths_it_cannot_open(folders); !refused.isEmpty()) {
    DialogText refusal;
    refusal.message = cannot_open_message(refused);
    std::fprintf(stderr, "%s\n", qPrintable(refusal.message));
    message_and_wait(*dialogs, refusal, MessageLevel::Warning);
    return {2, false};
  }

  // Lives until the process ends: its lock keeps later launches out.
  auto* instance = new SingleInstance(data_dir_text);
  switch (instance->claim(app.arguments(), QDir::currentPath())) {
    case SingleInstance::Role::Primary:
      break;
    case SingleInstance::Role::HandedOver:
      return {0, false};
    case SingleInstance::Role::Failed:
      std::fprintf(stderr, "Loupewise is already running for %s but does not answer.\n", qPrintable(data_dir_text));
      return {1, false};
  }

  // Commands may still be running when the window closes, so everything
  // they can reach stays alive until the process ends.
  auto* pool = new QThreadPool;
  // A command that waits (for the folder dialog, for the catalogue lock)
  // holds its worker, so there are more workers than cores.
  pool->setMaxThreadCount(std::max(kMinimumCommandWorkers, QThread::idealThreadCount()));
  auto* gui = new GuiThread;
  auto* bridge = new Bridge(*pool);
  auto* picker = new FolderPicker(*gui, test_variable(kScriptedPicksVariable));
  auto* host = new QtHost(data_dir, *bridge, *picker, *gui);
  log::init(stdout, [bridge](std::string_view line) {
    bridge->post_event(kLogLineEvent, json_text(Json{{"line", std::string(line)}}));
  });

  auto core = start_core_or_explain(*host, data_dir, *dialogs);
  if (!core) {
    log::set_forwarder(nullptr);
    return {1, false, nullptr, instance};
  }
  auto* running = new Core(std::move(*core));
  bridge->serve(*running->dispatcher);

  // A named profile keeps local storage and cookies on disk.
  auto* profile = new QWebEngineProfile(QStringLiteral("loupewise"));
  profile->setPersistentStoragePath(data_dir_text + "/webview");
  profile->setCachePath(data_dir_text + "/webview/cache");
  // The sign-in to the proofing service; its token goes to the back end only.
  auto* proofing = new ProofingAccount(data_dir / "proofing.json", SecretStore(kIdentifier));
  proofing->start();
  host->set_proofing(proofing);
  auto* assets = new AssetAccess(preview::cache_root_for(data_dir), running->db);
  install_url_scheme_handlers(*profile, bridge->answers(), *assets,
                              running->engine ? &running->engine->cells : nullptr);

  auto* services = new ShellServices;
  auto* window = new MainWindow(*profile, *bridge, *services, data_dir_text + "/.window-state.json",
                                [gui] { gui->stop(); }, QUrl(kStartUrl));
  picker->set_parent(window);
  dialogs->set_parent(window);
  auto* process = new ProcessControl(executable, app.arguments().mid(1), [window] {
    window->close();
    QApplication::quit();
  });
  auto* updater = new Updater(update_settings(executable, test_variable),
                              kVersion);
  add_services(*services, *window, *picker, *dialogs, *pool, *process, *updater, *proofing);
  // The page takes these once it runs, and again whenever told more came.
  auto* launch_folders = new LaunchFolders([services] { notify_launch_folders(*services); });
  add_launch_services(*services, *launch_folders);
  launch_folders->add(folders);
  QObject::connect(instance, &SingleInstance::secondLaunch, window,
                   [window, launch_folders](const QStringList& arguments, const QString& working_dir) {
                     window->bring_to_front();
                     launch_folders->add(requested_folders(arguments, working_dir));
                   });
  // Cards mounted below the media folders, offered for ingest.
  const QString media_root = test_variable(kMediaRootVariable);
  // A test's media root is a folder of its own: the mount table, never UDisks2.
  std::unique_ptr<CardWatcher> watcher =
      media_root.isEmpty()
          ? make_card_watcher(QDBusConnection::systemBus(), "/proc/self/mountinfo", default_media_roots())
          : std::make_unique<MountTableWatcher>("/proc/self/mountinfo", std::vector{media_root.toStdString()});
  auto* cards = watcher.release();
  cards->setParent(window);
  add_card_services(*services, *cards, *pool);
  cards->start();
  // Closing waits for the page to write its queued ratings: the window
  // closes a moment later and the app then quits with its last window.
  on_termination_signal(window, [gui] {
    gui->stop();
    QApplication::closeAllWindows();
    QApplication::quit();
  });

  window->show_as_remembered();
  // The app is ready once its event loop runs.
  QTimer::singleShot(0, window, [window] { centre_main_window(*window); });
  const int code = app.exec();

  gui->stop();
  bridge->close();
  services->close();
  instance->stop_listening();
  log::set_forwarder(nullptr);
  delete window;
  delete profile;
  return {process->exit_code(code), true, process, instance};
}

// Answers --version and --help without starting anything (no display
// needed); none when the app is to run.
std::optional<int> answer_without_window(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  switch (parse_command_line(arguments, {}).action) {
    case LaunchRequest::Action::PrintVersion:
      std::printf("loupewise %s\n", kVersion);
      return 0;
    case LaunchRequest::Action::PrintHelp:
      std::fputs(qPrintable(usage_text()), stdout);
      return 0;
    case LaunchRequest::Action::Run:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  give_back_freed_memory();
  if (auto code = answer_without_window(argc, argv)) return *code;
  register_url_schemes();
  add_engine_flags();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setApplicationName(kProductName);
  QCoreApplication::setApplicationVersion(kVersion);
  QGuiApplication::setDesktopFileName(kIdentifier);

  const Ending ending = run(argc, argv);
  // The lock file goes with the process instead of staying behind in the
  // temporary folder; a launch waiting for it goes on at once.
  if (!ending.ran) {
    if (ending.instance) ending.instance->release();
    return ending.code;
  }
  loupewise::log_exit();
  if (auto started = ending.process->start_again_if_asked(); !started)
    std::fprintf(stderr, "%s\n", started.error().c_str());
  // The process simply ends: commands still running are not waited for.
  std::fflush(nullptr);
  ending.instance->release();
  std::_Exit(ending.code);
}
