#pragma once
// Random tokens, hashes and password hashing, all from libsodium.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "service/work_gate.h"

namespace loupewise::proofing {

// Initialises libsodium; false when it cannot (then nothing here is safe).
bool crypto_init();

// 32 random bytes as unpadded base64url (43 characters).
std::string random_token();

// `bytes` random bytes as lower-case hex.
std::string random_hex(std::size_t bytes);

// An unguessable URL-safe project slug: 12 random bytes, base64url (16 characters).
std::string random_slug();

// Six characters from an alphabet without look-alikes (no 0/O, 1/I/L).
std::string random_access_code();

// The characters access codes are made of.
std::string_view access_code_alphabet();

// The stored form of a token: its BLAKE2b-256 hash in hex.
std::string token_hash(std::string_view token);

// A short content tag of bytes (BLAKE2b-128 in hex), used as an ETag.
std::string content_tag(std::string_view bytes);

// A tag of `message` only the holder of `key` (16 to 64 bytes) can make:
// keyed BLAKE2b-128 in hex.
std::string keyed_tag(std::string_view key, std::string_view message);

// Equal texts, compared in time that does not depend on where they differ.
bool same_text(std::string_view a, std::string_view b);

// The work an argon2id password hash costs.
struct PasswordCost {
  std::uint64_t ops = 2;
  std::size_t memory_bytes = 19u * 1024 * 1024;
};

// The gate every password hash and check passes: a few at once, each
// holding its hash's memory (PasswordCost::memory_bytes) while inside.
WorkGate& password_gate();

// An argon2id hash of `password` in libsodium's string form.
std::expected<std::string, std::string> hash_password(std::string_view password, const PasswordCost& cost);

// True when `password` matches `hash` (made by hash_password).
bool verify_password(const std::string& hash, std::string_view password);

// As verify_password, but nothing (and no work done) when the gate already
// has as many checks waiting as it lets wait.
std::optional<bool> try_verify_password(const std::string& hash, std::string_view password);

}  // namespace loupewise::proofing
