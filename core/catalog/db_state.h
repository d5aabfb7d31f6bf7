#pragma once
// DbState: the one writing catalogue connection behind one lock, and the
// read-only connections of the queries beside it. A Guard is the only way to
// reach the writer; the lock is not re-entrant. A Reader never waits for the
// lock: it sees every write committed before it starts and none in progress.
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "catalog/reader_pool.h"
#include "catalog/room_reserve.h"
#include "catalog/sqlite.h"

namespace loupewise {

class Checkpointer;

class DbState {
 public:
  // Takes the writer; the readers open the same file when first needed.
  // They live and close with this state, before the writer, so a catalogue
  // put in place of the file (a backup restored) is read through the next
  // DbState opened on it, never through an old reader.
  explicit DbState(sql::Connection connection);
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;
  // Stops the background checkpointer before the connection closes; the
  // close itself checkpoints what is left in the write-ahead log.
  ~DbState();

  // Holds the lock for its lifetime.
  class Guard {
   public:
    explicit Guard(DbState& state) : lock_(state.mutex_), db_(state.connection_.get()) {}
    sqlite3* get() const { return db_; }

   private:
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
  };

  // Blocks until the connection is free.
  Guard lock() { return Guard(*this); }

  // A read-only connection for pure reads, never shared while leased. Each
  // statement reads the last committed state; statements that must read
  // one moment together run inside BEGIN … COMMIT. Fails with the opening
  // error when no reader can be opened.
  using Reader = ReaderPool::Lease;
  std::expected<Reader, std::string> read() { return readers_.acquire(); }

  // Moves the connection's checkpoints off the committing threads: SQLite's
  // automatic checkpoint is turned off and a background thread runs the
  // same passive checkpoint, under this lock, whenever a commit leaves the
  // write-ahead log at its threshold or above. The caller must not hold the
  // lock. On error the automatic checkpoint stays on. Calling it again does
  // nothing.
  std::expected<void, std::string> start_background_checkpoints();

  // Keeps room.reserve beside the database file (a catalogue without a
  // file has none); logs when the disk has no room for it.
  void keep_room_reserve();

  // Runs `write` (a function of no arguments answering a std::expected);
  // when it fails because the disk is full and the reserve could be given
  // up, runs it once more and answers that. The caller may hold the lock.
  template <typename Write>
  auto with_room(Write&& write) -> decltype(write()) {
    auto done = write();
    if (!done && is_disk_full_error(done.error()) && release_room()) return write();
    return done;
  }

  // Blocks until the background checkpointer has nothing requested or
  // running; returns at once without one. The caller must not hold the lock.
  void wait_for_checkpoints();

 private:
  void checkpoint();
  // Gives up the room reserve (logged); true when there was one.
  bool release_room();

  std::mutex mutex_;
  sql::Connection connection_;
  // After the writer: closed before it, so the writer's close is the last
  // and checkpoints the write-ahead log away.
  ReaderPool readers_;
  std::unique_ptr<Checkpointer> checkpointer_;
  std::string file_;
};

}  // namespace loupewise
