// dialog.*, clipboard.*, opener.*, os.*, window.*, process.* and fs.*.
#include <QApplication>
#include <QClipboard>
#include <QWindow>

#include "services/file_access.h"
#include "services/opener.h"
#include "services/os_info.h"
#include "services/service_table.h"

namespace loupewise::shell {
namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

std::expected<MessageLevel, std::string> message_level(const std::string& kind) {
  if (kind.empty() || kind == "info") return MessageLevel::Info;
  if (kind == "warning") return MessageLevel::Warning;
  if (kind == "error") return MessageLevel::Error;
  return std::unexpected("Unknown message kind: " + kind);
}

// Reads the dialog texts of `args`; `labels` also the two button labels.
std::expected<DialogText, std::string> dialog_text(const Json& args, bool labels) {
  auto message = text_arg(args, "message");
  auto title = optional_text_arg(args, "title");
  auto ok = labels ? optional_text_arg(args, "okLabel") : std::string();
  auto cancel = labels ? optional_text_arg(args, "cancelLabel") : std::string();
  for (const auto* part : {&message, &title, &ok, &cancel})
    if (!*part) return std::unexpected(part->error());
  return DialogText{qtext(*title), qtext(*message), qtext(*ok), qtext(*cancel)};
}

}  // namespace

void add_dialog_services(ShellServices& services, FolderPicker& picker, Dialogs& dialogs, QThreadPool& pool) {
  // The picker waits for its answer on a worker, as the core's does.
  services.add("dialog.pickFolder", on_worker(pool, [&picker](const Json& args, ServiceReply reply) {
                 auto title = text_arg(args, "title");
                 if (!title) return reply.fail(title.error());
                 const FolderPick pick = picker.pick(*title);
                 switch (pick.kind) {
                   case FolderPick::Kind::Path:
                     return reply.ok(pick.path);
                   case FolderPick::Kind::Cancelled:
                     return reply.ok(nullptr);
                   case FolderPick::Kind::NoAnswer:
                     return reply.fail("The folder picker could not be shown");
                 }
               }));
  services.add("dialog.confirm", [&dialogs](const Json& args, ServiceReply reply) {
    auto text = dialog_text(args, true);
    if (!text) return reply.fail(text.error());
    dialogs.confirm(*text, [reply](bool yes) { reply.ok(yes); });
  });
  services.add("dialog.message", [&dialogs](const Json& args, ServiceReply reply) {
    auto text = dialog_text(args, false);
    auto kind = optional_text_arg(args, "kind");
    if (!text) return reply.fail(text.error());
    if (!kind) return reply.fail(kind.error());
    auto level = message_level(*kind);
    if (!level) return reply.fail(level.error());
    dialogs.message(*text, *level, [reply] { reply.ok(); });
  });
}

void add_system_services(ShellServices& services, QString opened_links) {
  services.add("clipboard.writeText", [](const Json& args, ServiceReply reply) {
    auto text = text_arg(args, "text");
    if (!text) return reply.fail(text.error());
    QGuiApplication::clipboard()->setText(qtext(*text));
    reply.ok();
  });
  services.add("clipboard.readText", [](const Json&, ServiceReply reply) {
    reply.ok(QGuiApplication::clipboard()->text().toStdString());
  });
  services.add("opener.openUrl", [opened_links](const Json& args, ServiceReply reply) {
    auto url = text_arg(args, "url");
    if (!url) return reply.fail(url.error());
    auto opened = open_link(*url, opened_links);
    if (!opened) return reply.fail(opened.error());
    reply.ok();
  });
  services.add("os.locale", [](const Json&, ServiceReply reply) {
    const QString tag = system_locale_tag();
    reply.ok(tag.isEmpty() ? Json(nullptr) : Json(tag.toStdString()));
  });
  services.add("os.platform", [](const Json&, ServiceReply reply) { reply.ok(platform_name().toStdString()); });
}

void add_window_services(ShellServices& services, QMainWindow& window, ProcessControl& process) {
  services.add("window.minimize", [&window](const Json&, ServiceReply reply) {
    window.showMinimized();
    reply.ok();
  });
  services.add("window.toggleMaximize", [&window](const Json&, ServiceReply reply) {
    if (window.isMaximized())
      window.showNormal();
    else
      window.showMaximized();
    reply.ok();
  });
  services.add("window.isMaximized", [&window](const Json&, ServiceReply reply) { reply.ok(window.isMaximized()); });
  services.add("window.close", [&window](const Json&, ServiceReply reply) {
    reply.ok();
    QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
  });
  services.add("window.startDragging", [&window](const Json&, ServiceReply reply) {
    QWindow* handle = window.windowHandle();
    if (!handle || !handle->startSystemMove())
      return reply.fail("The window manager does not let the window be moved by the pointer now");
    reply.ok();
  });
  services.add("process.exit", [&process](const Json& args, ServiceReply reply) {
    int code = 0;
    if (const auto found = args.find("code"); found != args.end() && !found->is_null()) {
      const auto value = as_int32(*found);
      if (!value) return reply.fail("The argument `code` must be a whole number");
      code = *value;
    }
    reply.ok();
    QMetaObject::invokeMethod(qApp, [&process, code] { process.exit(code); }, Qt::QueuedConnection);
  });
  services.add("process.relaunch", [&process](const Json&, ServiceReply reply) {
    QMetaObject::invokeMethod(
        qApp,
        [&process, reply] {
          auto relaunching = process.relaunch();
          if (!relaunching) return reply.fail(relaunching.error());
          reply.ok();
        },
        Qt::QueuedConnection);
  });
}

void add_file_services(ShellServices& services, QThreadPool& pool) {
  services.add("fs.stat", on_worker(pool, [](const Json& args, ServiceReply reply) {
                 auto path = text_arg(args, "path");
                 if (!path) return reply.fail(path.error());
                 auto status = file_status(*path);
                 if (!status) return reply.fail(status.error());
                 reply.ok(*status ? to_json(**status) : Json(nullptr));
               }));
}

}  // namespace loupewise::shell
