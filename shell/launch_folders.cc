/*
 * Queues the folders before calling back, so the callback may already take() them.
 */
#include "launch_folders.h"

namespace loupewise::shell {

void LaunchFolders::add(const QStringList& folders) {
  if (folders.isEmpty()) return;
  queued_ << folders;
  if (arrived_) arrived_();
}

QStringList LaunchFolders::take() { return std::exchange(queued_, {}); }

}  // namespace loupewise::shell
