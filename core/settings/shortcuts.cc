#include "settings/shortcuts.h"

#include <limits>
#include <unordered_set>

#include "catalog/db_state.h"

namespace loupewise {
namespace {

constexpr std::string_view kUpsert =
    "INSERT INTO shortcut_bindings (\n"
    "    id, command_id, scope, key, code,\n"
    "    modifiers_ctrl, modifiers_alt, modifiers_shift, modifiers_meta,\n"
    "    platform, enabled, sort_order\n"
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    command_id = excluded.command_id,\n"
    "    scope = excluded.scope,\n"
    "    key = excluded.key,\n"
    "    code = excluded.code,\n"
    "    modifiers_ctrl = excluded.modifiers_ctrl,\n"
    "    modifiers_alt = excluded.modifiers_alt,\n"
    "    modifiers_shift = excluded.modifiers_shift,\n"
    "    modifiers_meta = excluded.modifiers_meta,\n"
    "    platform = excluded.platform,\n"
    "    enabled = excluded.enabled,\n"
    "    sort_order = excluded.sort_order";

constexpr std::string_view kSelect =
    "SELECT id, command_id, scope, key, code,\n"
    "    modifiers_ctrl, modifiers_alt, modifiers_shift, modifiers_meta,\n"
    "    platform, enabled, sort_order\n"
    "FROM shortcut_bindings\n"
    "ORDER BY command_id, sort_order, id";

ShortcutBinding global_binding(std::string id, std::string command_id, std::string key, std::string code,
                               std::int32_t sort_order, bool ctrl_and_meta, bool alt, bool shift) {
  ShortcutBinding b;
  b.id = std::move(id);
  b.command_id = std::move(command_id);
  b.scope = "global_app";
  b.key = std::move(key);
  b.code = std::move(code);
  b.modifiers_ctrl = ctrl_and_meta;
  b.modifiers_meta = ctrl_and_meta;
  b.modifiers_alt = alt;
  b.modifiers_shift = shift;
  b.sort_order = sort_order;
  return b;
}

// The rows of default_shortcuts.json, turned into calls at build time.
std::vector<ShortcutBinding> make_defaults() {
  return {
#include "default_shortcuts.inc"
  };
}

// Writes one binding on the locked connection.
std::expected<void, std::string> upsert_binding(sqlite3* db, const ShortcutBinding& b) {
  sql::Statement upsert(db, kUpsert);
  upsert.bind(1, std::string_view(b.id))
      .bind(2, std::string_view(b.command_id))
      .bind(3, std::string_view(b.scope))
      .bind(4, std::string_view(b.key))
      .bind(5, b.code)
      .bind(6, b.modifiers_ctrl)
      .bind(7, b.modifiers_alt)
      .bind(8, b.modifiers_shift)
      .bind(9, b.modifiers_meta)
      .bind(10, b.platform)
      .bind(11, b.enabled)
      .bind(12, b.sort_order);
  if (auto ok = upsert.run(); !ok) return std::unexpected("Failed to save shortcut binding: " + ok.error());
  return {};
}

// Every stored binding in the query's order.
std::expected<std::vector<ShortcutBinding>, std::string> read_bindings(sqlite3* db) {
  sql::Statement query(db, kSelect);
  if (!query.ok()) return std::unexpected("Failed to prepare shortcut query: " + query.error());
  std::vector<ShortcutBinding> rows;
  for (;;) {
    auto more = query.step();
    if (!more) {
      // A failure on the first step is the query failing; later ones fail
      // while reading through the rows.
      const char* prefix = rows.empty() ? "Failed to query shortcut bindings: " : "Failed to read shortcut bindings: ";
      return std::unexpected(prefix + more.error());
    }
    if (!*more) return rows;
    const std::int64_t order = query.int64(11);
    if (order < std::numeric_limits<std::int32_t>::min() || order > std::numeric_limits<std::int32_t>::max())
      return std::unexpected("Failed to read shortcut bindings: sort_order " + std::to_string(order) +
                             " of binding " + query.text(0) + " is out of range");
    ShortcutBinding b;
    b.id = query.text(0);
    b.command_id = query.text(1);
    b.scope = query.text(2);
    b.key = query.text(3);
    b.code = query.optional_text(4);
    b.modifiers_ctrl = query.int64(5) != 0;
    b.modifiers_alt = query.int64(6) != 0;
    b.modifiers_shift = query.int64(7) != 0;
    b.modifiers_meta = query.int64(8) != 0;
    b.platform = query.optional_text(9);
    b.enabled = query.int64(10) != 0;
    b.sort_order = static_cast<std::int32_t>(order);
    rows.push_back(std::move(b));
  }
}

// Upserts the defaults in their order; the first failure stops it and the
// rows written so far stay.
std::expected<std::vector<ShortcutBinding>, std::string> seed_all(sqlite3* db) {
  for (const auto& binding : default_shortcut_bindings())
    if (auto ok = upsert_binding(db, binding); !ok) return std::unexpected(ok.error());
  return default_shortcut_bindings();
}

// True for the code points Unicode counts as white space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when the UTF-8 text is empty once surrounding white space is removed,
// that is when it holds nothing but white space.
bool is_blank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + len > text.size()) return false;
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (!is_white_space(c)) return false;
    i += len;
  }
  return true;
}

}  // namespace

const std::vector<ShortcutBinding>& default_shortcut_bindings() {
  static const std::vector<ShortcutBinding> defaults = make_defaults();
  return defaults;
}

std::expected<std::vector<ShortcutBinding>, std::string> get_shortcut_bindings(DbState& db) {
  auto guard = db.lock();
  auto rows = read_bindings(guard.get());
  if (!rows) return rows;
  if (rows->empty()) return seed_all(guard.get());

  std::unordered_set<std::string> stored;
  for (const auto& row : *rows) stored.insert(row.id);
  bool added = false;
  for (const auto& binding : default_shortcut_bindings()) {
    if (stored.contains(binding.id)) continue;
    if (auto ok = upsert_binding(guard.get(), binding); !ok) return std::unexpected(ok.error());
    added = true;
  }
  if (!added) return rows;
  return read_bindings(guard.get());
}

std::expected<void, std::string> set_shortcut_binding(DbState& db, const ShortcutBinding& binding) {
  if (is_blank(binding.id)) return std::unexpected("Shortcut binding id is required");
  if (is_blank(binding.command_id)) return std::unexpected("Shortcut command id is required");
  // The space bar's key value is a single space, so only an empty key or
  // other white space counts as missing.
  if (binding.key != " " && is_blank(binding.key)) return std::unexpected("Shortcut key is required");
  auto guard = db.lock();
  return upsert_binding(guard.get(), binding);
}

std::expected<std::vector<ShortcutBinding>, std::string> reset_shortcut_bindings(DbState& db) {
  auto guard = db.lock();
  if (auto ok = sql::exec(guard.get(), "DELETE FROM shortcut_bindings"); !ok)
    return std::unexpected("Failed to reset shortcut bindings: " + ok.error());
  return seed_all(guard.get());
}

}  // namespace loupewise
