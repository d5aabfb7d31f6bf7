#include "service/crypto.h"

#include <sodium.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace loupewise::proofing {
namespace {

constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

std::string to_base64url(const unsigned char* bytes, std::size_t size) {
  std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

std::string random_base64url(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  randombytes_buf(bytes.data(), bytes.size());
  return to_base64url(bytes.data(), bytes.size());
}

std::string generic_hash_hex(std::string_view data, std::size_t size, std::string_view key = {}) {
  std::vector<unsigned char> out(size);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     reinterpret_cast<const unsigned char*>(key.data()), key.size());
  return to_hex(out.data(), out.size());
}

}  // namespace

bool crypto_init() { return sodium_init() >= 0; }

std::string random_token() { return random_base64url(32); }

std::string random_hex(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  randombytes_buf(bytes.data(), bytes.size());
  return to_hex(bytes.data(), bytes.size());
}

std::string random_slug() { return random_base64url(12); }

std::string_view access_code_alphabet() { return kCodeAlphabet; }

std::string random_access_code() {
  std::string code(6, ' ');
  for (char& c : code) c = kCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kCodeAlphabet.size()))];
  return code;
}

std::string token_hash(std::string_view token) { return generic_hash_hex(token, 32); }

std::string content_tag(std::string_view bytes) { return generic_hash_hex(bytes, 16); }

std::string keyed_tag(std::string_view key, std::string_view message) {
  return generic_hash_hex(message, 16, key.substr(0, crypto_generichash_KEYBYTES_MAX));
}

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

WorkGate& password_gate() {
  // As many hashes at once as there are cores, between 2 and 4: more would
  // only share the cores while each holds its memory.
  // Sixteen more may wait for a place (sign-ins past them are told to come
  // back), about a quarter of a second of hashing.
  static WorkGate gate(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u)), 16);
  return gate;
}

std::expected<std::string, std::string> hash_password(std::string_view password, const PasswordCost& cost) {
  char hash[crypto_pwhash_STRBYTES];
  const int failed = password_gate().run([&] {
    return crypto_pwhash_str_alg(hash, password.data(), password.size(), cost.ops, cost.memory_bytes,
                                 crypto_pwhash_ALG_ARGON2ID13);
  });
  if (failed != 0) return std::unexpected("password hashing ran out of memory");
  return std::string(hash);
}

bool verify_password(const std::string& hash, std::string_view password) {
  return password_gate().run(
      [&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

std::optional<bool> try_verify_password(const std::string& hash, std::string_view password) {
  return password_gate().try_run(
      [&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

}  // namespace loupewise::proofing
