#include "service/pg_connection.h"

#include <libpq-events.h>

#include <cstdlib>
#include <unordered_map>

#include "service/outcome.h"

namespace loupewise::proofing::pg {
namespace {

std::string error_of(PGconn* conn, const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string text = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
  if (text.empty()) text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::string error = "[" + std::string(state ? state : "08000") + "] " + text;
  // Class 08: connection exceptions; 57P01-57P03: the server shuts down or
  // cannot take connections now.
  if (error.starts_with("[08") || error.starts_with("[57P0") || PQstatus(conn) != CONNECTION_OK)
    return std::string(kStoreUnavailable) + error;
  return error;
}

// The statements a connection has prepared, by their text: each is parsed
// and planned once per connection rather than on every call. The set lives
// with the connection (libpq's instance data) and goes when it closes or is
// reset, so a new connection never assumes another's statements.
struct Prepared {
  std::unordered_map<std::string, std::string> names;
};

// Statements a connection keeps prepared at most; past it the rest run unnamed.
constexpr std::size_t kMostPrepared = 256;

int prepared_events(PGEventId event, void* info, void*) {
  switch (event) {
    case PGEVT_REGISTER: {
      auto* registered = static_cast<PGEventRegister*>(info);
      return PQsetInstanceData(registered->conn, prepared_events, new Prepared);
    }
    case PGEVT_CONNRESET:
      if (auto* prepared = static_cast<Prepared*>(PQinstanceData(static_cast<PGEventConnReset*>(info)->conn,
                                                                 prepared_events)))
        prepared->names.clear();
      return 1;
    case PGEVT_CONNDESTROY:
      delete static_cast<Prepared*>(PQinstanceData(static_cast<PGEventConnDestroy*>(info)->conn, prepared_events));
      return 1;
    default: return 1;
  }
}

// The name `sql` is prepared under on `conn`, preparing it first; nothing
// when the statement is to run unnamed (no parameters, a full cache, or a
// connection the pool did not make). A failed preparation is the error.
std::expected<std::optional<std::string>, std::string> prepared_name(PGconn* conn, const std::string& sql,
                                                                     int param_count) {
  auto* prepared = static_cast<Prepared*>(PQinstanceData(conn, prepared_events));
  if (!prepared || param_count == 0) return std::nullopt;
  if (auto found = prepared->names.find(sql); found != prepared->names.end()) return found->second;
  if (prepared->names.size() >= kMostPrepared) return std::nullopt;
  std::string name = "loupewise_" + std::to_string(prepared->names.size());
  std::unique_ptr<PGresult, ResultFree> made(PQprepare(conn, name.c_str(), sql.c_str(), param_count, nullptr));
  if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) return std::unexpected(error_of(conn, made.get()));
  prepared->names.emplace(sql, name);
  return name;
}

}  // namespace

std::string Rows::text(int row, int col) const {
  return std::string(PQgetvalue(result_.get(), row, col), PQgetlength(result_.get(), row, col));
}

std::optional<std::string> Rows::optional_text(int row, int col) const {
  if (null(row, col)) return std::nullopt;
  return text(row, col);
}

std::int64_t Rows::int64(int row, int col) const { return std::strtoll(PQgetvalue(result_.get(), row, col), nullptr, 10); }

std::optional<std::int64_t> Rows::optional_int64(int row, int col) const {
  if (null(row, col)) return std::nullopt;
  return int64(row, col);
}

std::int64_t Rows::changed() const { return std::strtoll(PQcmdTuples(result_.get()), nullptr, 10); }

Ran exec(PGconn* conn, std::string_view sql, const std::vector<Param>& params, bool binary_result) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const auto& p : params) {
    values.push_back(p.value ? p.value->data() : nullptr);
    lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
    formats.push_back(p.binary ? 1 : 0);
  }
  const std::string text(sql);
  const int count = static_cast<int>(params.size());
  auto name = prepared_name(conn, text, count);
  if (!name) return std::unexpected(name.error());
  PGresult* result =
      *name ? PQexecPrepared(conn, (*name)->c_str(), count, values.data(), lengths.data(), formats.data(),
                             binary_result ? 1 : 0)
            : PQexecParams(conn, text.c_str(), count, nullptr, values.data(), lengths.data(), formats.data(),
                           binary_result ? 1 : 0);
  auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    auto error = error_of(conn, result);
    PQclear(result);
    return std::unexpected(error);
  }
  return Rows(result);
}

std::expected<void, std::string> exec_script(PGconn* conn, std::string_view sql) {
  const std::string text(sql);
  std::unique_ptr<PGresult, ResultFree> result(PQexec(conn, text.c_str()));
  auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return std::unexpected(error_of(conn, result.get()));
  return {};
}

bool storage_full(const std::string& error) { return error.starts_with("[53100]"); }

std::expected<std::unique_ptr<Pool>, std::string> Pool::open(const std::string& conninfo, int size) {
  std::unique_ptr<Pool> pool(new Pool(conninfo, std::max(1, size)));
  auto first = pool->connect();
  if (!first) return std::unexpected(first.error());
  pool->idle_.push_back(*first);
  pool->open_ = 1;
  return pool;
}

Pool::~Pool() {
  for (auto* conn : idle_) PQfinish(conn);
}

std::expected<PGconn*, std::string> Pool::connect() const {
  PGconn* conn = PQconnectdb(conninfo_.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string error = std::string(kStoreUnavailable) + "Cannot connect to PostgreSQL: " + PQerrorMessage(conn);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    PQfinish(conn);
    return std::unexpected(error);
  }
  // Notices ("relation already exists, skipping") are not errors: dropped.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  if (!PQregisterEventProc(conn, prepared_events, "loupewise prepared statements", nullptr)) {
    PQfinish(conn);
    return std::unexpected(std::string(kStoreUnavailable) + "Cannot set up the PostgreSQL connection");
  }
  // Short statements only: none should wait long on a lock or a lost server.
  // Commits return before their log is on the disk, as SQLite's
  // synchronous=NORMAL does: a crash of the machine may lose the last moment
  // of changes but never leaves them half-done. A commit the client is told
  // is stored waits for the disk (durable_commit).
  auto set = exec_script(conn, "SET statement_timeout = 30000; SET synchronous_commit = off");
  if (!set) {
    PQfinish(conn);
    return std::unexpected(set.error());
  }
  return conn;
}

std::expected<Pool::Lease, std::string> Pool::lease() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
  if (!idle_.empty()) {
    PGconn* conn = idle_.back();
    idle_.pop_back();
    if (PQstatus(conn) == CONNECTION_OK) return Lease(*this, conn);
    PQfinish(conn);
    --open_;
  }
  ++open_;
  lock.unlock();
  auto conn = connect();
  if (!conn) {
    lock.lock();
    --open_;
    freed_.notify_one();
    return std::unexpected(conn.error());
  }
  return Lease(*this, *conn);
}

void Pool::give_back(PGconn* conn) {
  {
    std::lock_guard lock(mutex_);
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
      idle_.push_back(conn);
    } else {
      PQfinish(conn);
      --open_;
    }
  }
  freed_.notify_one();
}

Transaction::Transaction(PGconn* conn) : conn_(conn) {
  auto begun = exec(conn_, "BEGIN");
  if (!begun) begun_ = std::unexpected(begun.error());
}

Transaction::~Transaction() {
  if (!done_ && begun_) (void)exec(conn_, "ROLLBACK");
}

std::expected<void, std::string> durable_commit(PGconn* conn) {
  auto set = exec(conn, "SET LOCAL synchronous_commit = on");
  if (!set) return std::unexpected(set.error());
  return {};
}

std::expected<void, std::string> Transaction::commit() {
  done_ = true;
  auto committed = exec(conn_, "COMMIT");
  if (!committed) return std::unexpected(committed.error());
  return {};
}

}  // namespace loupewise::proofing::pg
