#include "catalog/db_state.h"

#include "app/logging.h"
#include "catalog/checkpointer.h"

namespace loupewise {
namespace {
constexpr std::string_view kTarget = "loupewise_lib::db::connection";

// The writer's file name, empty for a catalogue without a file.
std::string file_of(const sql::Connection& connection) {
  if (!connection) return {};
  const char* name = sqlite3_db_filename(connection.get(), "main");
  return name ? std::string(name) : std::string();
}

}  // namespace

DbState::DbState(sql::Connection connection)
    : connection_(std::move(connection)), readers_(file_of(connection_)), file_(file_of(connection_)) {}

void DbState::keep_room_reserve() {
  if (file_.empty()) return;
  if (!loupewise::keep_room_reserve(room_reserve_path(file_)))
    log::warn(kTarget, "No room for the catalogue's reserve beside " + file_);
}

bool DbState::release_room() {
  if (file_.empty() || !release_room_reserve(room_reserve_path(file_))) return false;
  log::warn(kTarget, "The catalogue's disk is full: its reserved room was given up to store the change");
  return true;
}

DbState::~DbState() {
  if (!checkpointer_) return;
  checkpointer_->stop();
  auto guard = lock();
  sqlite3_wal_hook(guard.get(), nullptr, nullptr);
}

std::expected<void, std::string> DbState::start_background_checkpoints() {
  if (checkpointer_ || !connection_) return {};
  auto started = Checkpointer::start([this] { checkpoint(); });
  if (!started) return std::unexpected(started.error());
  checkpointer_ = std::move(*started);
  auto guard = lock();
  // Setting a WAL hook replaces the automatic checkpoint (itself a WAL
  // hook); turning that off first says so.
  sqlite3_wal_autocheckpoint(guard.get(), 0);
  sqlite3_wal_hook(guard.get(), &Checkpointer::on_commit, checkpointer_.get());
  return {};
}

void DbState::wait_for_checkpoints() {
  if (checkpointer_) checkpointer_->wait_until_idle();
}

void DbState::checkpoint() {
  auto guard = lock();
  int rc = sqlite3_wal_checkpoint_v2(guard.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) log::warn(kTarget, "Checkpoint failed: " + sql::last_error(guard.get()));
}

}  // namespace loupewise
