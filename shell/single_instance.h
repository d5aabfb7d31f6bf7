#pragma once
// Keeps one running Loupewise per app data directory. The first process
// holds a lock file and listens on a local socket; a later launch with the
// same data directory hands its arguments to it and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace loupewise::shell {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    Primary,     // this process runs the app
    HandedOver,  // another process runs it and has been told of this launch
    Failed,      // another process holds the lock but never answered
  };

  // The key names the lock file and the socket; it depends on nothing but
  // `app_data_dir`, so runs with different data directories never meet.
  explicit SingleInstance(const QString& app_data_dir);
  ~SingleInstance() override;

  // Becomes the primary instance, or hands this launch (its arguments and
  // working directory) to the running one. Waits at most `patience` for a
  // running instance that is still starting to accept the hand-over.
  Role claim(const QStringList& arguments, const QString& working_dir,
             std::chrono::milliseconds patience = std::chrono::seconds(20));

  // Stops taking hand-overs; the lock stays held until release, so a launch
  // during shutdown waits for this process to be done.
  void stop_listening() { server_.close(); }

  // Gives up the socket and the lock, whose file is removed: called as the
  // process ends, when nothing of it touches the catalogue any more.
  void release();

  // The key derived from the data directory.
  static QString key_for(const QString& app_data_dir);

 Q_SIGNALS:
  // A later launch handed over to this primary instance.
  void secondLaunch(const QStringList& arguments, const QString& working_dir);

 private:
  bool hand_over(const QByteArray& message);
  void accept_launch();

  QString key_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace loupewise::shell
