#pragma once
// The desktop services the page can call, by name, and the notifications
// they send. Names and arguments:
//   dialog.pickFolder {title}                   → path or null (cancelled)
//   dialog.confirm {message, title?, okLabel?, cancelLabel?} → true for yes
//   dialog.message {message, title?, kind?: "info"|"warning"|"error"}
//   clipboard.writeText {text}, clipboard.readText → text
//   opener.openUrl {url}                        http, https and mailto only
//   os.locale → BCP 47 tag or null, os.platform → "linux"
//   window.minimize, window.toggleMaximize, window.isMaximized → bool,
//   window.close, window.startDragging, window.readyToClose (see PageClosing)
//   process.exit {code?}, process.relaunch
//   fs.stat {path} → {isFile, isDirectory, size, modifiedMs} or null
//   menu.set {menu: {submenus: [...]}}
//   updater.check → {version, notes} or null
//   updater.downloadAndInstall
//   proofing.account → {baseUrl, email (null when signed out), keyring}
//   proofing.setBaseUrl {url}, proofing.signIn {email, password} → {email},
//   proofing.signOut; their failures
//   carry the service's HTTP `status` (0: not reachable)
//   updater.packageManaged → true when the package manager updates the app
//   launch.takeFolders → the folders to open, from the command line or a
//                        later launch (each is given once)
//   cards.list → [{path, label, device}], cards.eject {path}
// Notifications: "dragDrop" (see DragDropRelay), "menu.action" {id},
// "updater.progress" {downloaded, total (null when unknown)}, "window.closing"
// (see PageClosing), "proofing.accountChanged" (as proofing.account answers),
// "launch.folders" {} (folders are waiting for launch.takeFolders),
// "cards.changed" {} (a card was mounted or went away).
#include <QMainWindow>
#include <QString>
#include <QThreadPool>

#include "launch_folders.h"
#include "services/dialogs.h"
#include "services/folder_picker.h"
#include "services/process_control.h"
#include "services/services.h"
#include "updater/updater.h"

namespace loupewise::shell {
class CardWatcher;
class ProofingAccount;
}

namespace loupewise::shell {

// dialog.*: the folder picker (the core's own, run on `pool`) and the
// message boxes.
void add_dialog_services(ShellServices& services, FolderPicker& picker, Dialogs& dialogs, QThreadPool& pool);

// clipboard.*, opener.*, os.*. With `opened_links` set, links are recorded
// there instead of opened (see opener.h).
void add_system_services(ShellServices& services, QString opened_links);

// window.* and process.* for the main window.
void add_window_services(ShellServices& services, QMainWindow& window, ProcessControl& process);

// fs.stat, run on `pool`. The page reads no file's bytes through the
// services: it shows files through asset:// only.
void add_file_services(ShellServices& services, QThreadPool& pool);

// menu.set for the menu bar of `window`, with activations sent as
// "menu.action"; and the drags over `view` sent as "dragDrop".
void add_menu_and_drag_services(ShellServices& services, QMainWindow& window, QWidget& view);

// updater.*.
void add_updater_services(ShellServices& services, Updater& updater);

// proofing.*, over the sign-in `account`; its changes sent as
// "proofing.accountChanged".
void add_proofing_services(ShellServices& services, ProofingAccount& account);

// launch.takeFolders over `folders`.
void add_launch_services(ShellServices& services, LaunchFolders& folders);

// cards.list → [{path, label, device}] (the cards mounted now) and
// cards.eject {path} (unmounted through UDisks2's udisksctl, or umount when
// there is none; run on `pool`); the watcher's changes sent as "cards.changed".
void add_card_services(ShellServices& services, CardWatcher& watcher, QThreadPool& pool);

// Tells the page that `launch.takeFolders` has folders for it.
void notify_launch_folders(ShellServices& services);

// Test entry points, for end-to-end tests of debug builds only:
//   test.drag {type, x, y, paths}: a drag step at logical (x, y) of the view
//   test.menu → the menu bar as built (see describe_menu_bar)
//   test.activateMenuItem {id}: clicks that action item
void add_test_services(ShellServices& services, QMainWindow& window, QWidget& view);

}  // namespace loupewise::shell
