#pragma once
// Lets worker threads run short pieces of work on the GUI thread (the folder
// dialog, desktop services) and wait for them, until the shell shuts down.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace loupewise::shell {

class GuiThread {
 public:
  // Create on the GUI thread.
  GuiThread();
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

  // Runs `work` on the GUI thread and waits until it has finished; on the GUI
  // thread itself it runs at once. Returns false without running it when the
  // shell has stopped, or stops before the work started. Work that has started
  // always runs to its end before run() returns.
  bool run(std::function<void()> work);

  // Refuses all later work and releases the workers whose work has not
  // started. Call on the GUI thread; calling it again does nothing.
  void stop();

  bool stopped() const;

 private:
  QObject context_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace loupewise::shell
