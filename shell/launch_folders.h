#pragma once
// The folders the app was asked to open on its command line, or by a later
// launch handed over to it, kept until the page takes them: the page may not
// be loaded yet when they arrive.
#include <QStringList>

#include <functional>

namespace loupewise::shell {

class LaunchFolders {
 public:
  // `arrived` runs after each add() that queued at least one folder.
  explicit LaunchFolders(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

  // Queues `folders` behind those not yet taken. GUI thread.
  void add(const QStringList& folders);

  // The queued folders, oldest first; the queue is empty afterwards.
  QStringList take();

 private:
  std::function<void()> arrived_;
  QStringList queued_;
};

}  // namespace loupewise::shell
