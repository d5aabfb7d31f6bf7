#include "window_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QWidget>

#include "app_config.h"

namespace loupewise::shell {

WindowState first_window_state() { return WindowState{kMainWindowSize, /*maximized=*/true}; }

std::optional<WindowState> load_window_state(const QString& path, const QString& label) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object().value(label).toObject();
  const int width = entry.value("width").toInt();
  const int height = entry.value("height").toInt();
  if (width <= 0 || height <= 0) return std::nullopt;
  return WindowState{QSize(width, height), entry.value("maximized").toBool(), entry.value("visible").toBool(true),
                     entry.value("fullscreen").toBool()};
}

bool save_window_state(const QString& path, const QString& label, const WindowState& state) {
  QJsonObject all;
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly)) all = QJsonDocument::fromJson(existing.readAll()).object();
  existing.close();
  all.insert(label, QJsonObject{{"width", state.size.width()},
                                {"height", state.size.height()},
                                {"maximized", state.maximized},
                                {"visible", state.visible},
                                {"fullscreen", state.fullscreen}});

  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(all).toJson(QJsonDocument::Indented));
  return file.commit();
}

WindowState capture_window_state(const QWidget& window) {
  const bool maximized = window.isMaximized();
  const bool fullscreen = window.isFullScreen();
  // A maximised or fullscreen window keeps the size it returns to.
  const QSize size = (maximized || fullscreen) ? window.normalGeometry().size() : window.size();
  return WindowState{size.isValid() && !size.isEmpty() ? size : window.size(), maximized, window.isVisible(),
                     fullscreen};
}

void restore_window_state(QWidget& window, const WindowState& state) {
  window.resize(state.size.expandedTo(window.minimumSize()));
  if (state.fullscreen)
    window.showFullScreen();
  else if (state.maximized)
    window.showMaximized();
  else
    window.show();
}

}  // namespace loupewise::shell
