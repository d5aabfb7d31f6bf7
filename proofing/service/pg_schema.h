#pragma once
// The tables of the PostgreSQL record store and how older databases reach
// them: numbered migrations, each applied once.
#include <expected>
#include <string>

#include <libpq-fe.h>

namespace loupewise::proofing {

// Applies the migrations the database lacks, each in a transaction with the
// version it reaches, under a lock so processes starting together apply
// each once. Fails on a database written by a newer version.
std::expected<void, std::string> bring_pg_schema_up_to_date(PGconn* conn);

// The version bring_pg_schema_up_to_date reaches.
int pg_schema_version();

}  // namespace loupewise::proofing
