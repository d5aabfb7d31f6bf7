#include "catalog/checkpointer.h"

#include <pthread.h>

#include <system_error>

namespace loupewise {

std::expected<std::unique_ptr<Checkpointer>, std::string> Checkpointer::start(std::function<void()> checkpoint) {
  std::unique_ptr<Checkpointer> checkpointer(new Checkpointer(std::move(checkpoint)));
  try {
    checkpointer->thread_ = std::thread([c = checkpointer.get()] { c->run(); });
    // Named here rather than by the thread itself, so the name is there as
    // soon as start returns.
    pthread_setname_np(checkpointer->thread_.native_handle(), "db-checkpoint");
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("Failed to start checkpoint thread: ") + e.what());
  }
  return checkpointer;
}

int Checkpointer::on_commit(void* checkpointer, sqlite3*, const char*, int pages) {
  if (pages >= kThresholdPages) static_cast<Checkpointer*>(checkpointer)->request();
  return SQLITE_OK;
}

void Checkpointer::request() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    requested_ = true;
  }
  wake_.notify_one();
}

void Checkpointer::wait_until_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (!requested_ && !running_); });
}

std::uint64_t Checkpointer::completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

void Checkpointer::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || requested_; });
    if (stopping_) break;
    requested_ = false;
    running_ = true;
    // The connection's own lock is taken inside, never while this one is
    // held: commits call on_commit holding the connection's lock.
    lock.unlock();
    checkpoint_();
    lock.lock();
    running_ = false;
    ++completed_;
    idle_.notify_all();
  }
  idle_.notify_all();
}

void Checkpointer::stop() {
  std::lock_guard serial(stop_mutex_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  idle_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace loupewise
