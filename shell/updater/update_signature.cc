/*
 * Decodes base64 keys and signatures to their fixed lengths and has libsodium check Ed25519
 * signatures with them.
 */
#include "updater/update_signature.h"

#include <sodium.h>

namespace loupewise::shell {
namespace {

// A character outside the base64 alphabet fails the decoding instead of being skipped. The size is
// that of the decoded bytes: a 32-byte key is 44 characters with padding.
std::expected<QByteArray, std::string> decode(const std::string& text, qsizetype size, const char* what) {
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != size)
    return std::unexpected(std::string(what) + " is not " + std::to_string(size) + " bytes of base64");
  return decoded.decoded;
}

}  // namespace

std::expected<QByteArray, std::string> decode_public_key(const std::string& text) {
  return decode(text, crypto_sign_PUBLICKEYBYTES, "the update signing key");
}

std::expected<QByteArray, std::string> decode_signature(const std::string& text) {
  return decode(text, crypto_sign_BYTES, "the signature");
}

bool signature_matches(const QByteArray& data, const QByteArray& signature, const QByteArray& public_key) {
  // Runs once, at the first call. sodium_init() answers 1 when the library was already started, so
  // only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  // libsodium reads fixed lengths from the bare pointers, so a shorter array would be read past
  // its end.
  if (!ready || signature.size() != crypto_sign_BYTES || public_key.size() != crypto_sign_PUBLICKEYBYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<unsigned long long>(data.size()),
                                     reinterpret_cast<const unsigned char*>(public_key.constData())) == 0;
}

}  // namespace loupewise::shell
