#pragma once
// The background checkpointer: a thread ("db-checkpoint") that copies the
// write-ahead log back into the database file, so that no command pays for
// a checkpoint inside its own COMMIT.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace loupewise {

class Checkpointer {
 public:
  // The WAL size, in pages, from which a commit asks for a checkpoint; the
  // same as SQLite's automatic checkpoint.
  static constexpr int kThresholdPages = 1000;

  // Starts the thread. `checkpoint` runs one checkpoint on that thread and
  // takes whatever lock the connection needs itself. Error: "Failed to start
  // checkpoint thread: …".
  static std::expected<std::unique_ptr<Checkpointer>, std::string> start(std::function<void()> checkpoint);

  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;
  ~Checkpointer() { stop(); }

  // SQLite's WAL hook (sqlite3_wal_hook) with the checkpointer as its
  // argument: called after each commit with the WAL's page count, on the
  // committing thread and under its lock. It only records a request when
  // the WAL has reached the threshold and wakes the thread; it never touches
  // the connection. Always answers SQLITE_OK.
  static int on_commit(void* checkpointer, sqlite3* db, const char* schema, int pages);

  // Asks for one checkpoint; requests made before it starts are merged.
  void request();

  // Blocks until no checkpoint is requested or running. A checkpoint asked
  // for by the last commit has run when it returns.
  void wait_until_idle();

  // Checkpoints run so far.
  std::uint64_t completed() const;

  // Wakes and joins the thread; a requested checkpoint that has not started
  // is dropped, a running one finishes first. Safe to call more than once.
  void stop();

 private:
  explicit Checkpointer(std::function<void()> checkpoint) : checkpoint_(std::move(checkpoint)) {}
  void run();

  std::function<void()> checkpoint_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::uint64_t completed_ = 0;
  std::mutex stop_mutex_;
  std::thread thread_;
};

}  // namespace loupewise
