#pragma once
// The stores the storage tests run against: SQLite and files in a temporary
// folder, and PostgreSQL (records and photo bytes) in a cluster the tests
// start. Each kind answers the options to open its stores with, or nothing
// and the reason when it cannot run here.
#include <optional>
#include <string>

#include "cli/data_dir.h"
#include "tests/pg_cluster.h"

namespace loupewise::proofing::testing {

struct SqliteStores {
  static std::optional<StoreOptions> make(std::string*) { return StoreOptions{}; }
};

struct PostgresStores {
  static std::optional<StoreOptions> make(std::string* why) {
    auto* cluster = PgCluster::shared(why);
    if (!cluster) return std::nullopt;
    StoreOptions options;
    options.database = cluster->new_database();
    options.photos_in_database = true;
    options.connections = 8;
    return options;
  }
};

// Names the typed tests "SQLite" and "PostgreSQL".
struct StoreKindName {
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, SqliteStores> ? "SQLite" : "PostgreSQL";
  }
};

}  // namespace loupewise::proofing::testing
