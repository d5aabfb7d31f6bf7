#pragma once
// Ed25519 signatures of updates, checked with libsodium. The update-signing
// public key and the signatures travel as base64 text.
#include <QByteArray>

#include <expected>
#include <string>

namespace loupewise::shell {

// The 32-byte public key in base64 `text`; an error when it is not one.
std::expected<QByteArray, std::string> decode_public_key(const std::string& text);

// The 64-byte signature in base64 `text`; an error when it is not one.
std::expected<QByteArray, std::string> decode_signature(const std::string& text);

// True when `signature` is the signature of `data` by the holder of
// `public_key` (a decoded key and signature). False for anything else,
// including a library that cannot start.
bool signature_matches(const QByteArray& data, const QByteArray& signature, const QByteArray& public_key);

}  // namespace loupewise::shell
