#pragma once
// Where the proofing service is and who is signed in to it: the service's
// base URL and the signed-in e-mail, kept in a small JSON file in the app
// data folder. Tokens are never part of it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace loupewise::shell {

// The service a fresh install talks to: `loupewise-proofing serve` on this
// machine with its default address.
inline constexpr char kDefaultProofingBaseUrl[] = "http://127.0.0.1:8787";

struct ProofingSettings {
  std::string base_url = kDefaultProofingBaseUrl;
  std::optional<std::string> email;  // set while signed in
};

// `text` as a base URL: http or https with a host, an optional port, and no
// path beyond "/", no query, fragment or user; plain http only for loopback
// hosts (localhost, 127.0.0.0/8, ::1). Answers the URL without the trailing
// "/" (the scheme and host in lower case), or a message the user can act on.
std::expected<std::string, std::string> validate_base_url(const std::string& text);

// The origin of a valid base URL ("https://proof.example.com:8443"), as a
// content security policy names it.
std::string base_url_origin(const std::string& base_url);

// The settings in `file`. A missing file gives the defaults; an unreadable
// one or a stored base URL that is no longer valid gives the defaults for
// that part, never a failure: the app starts either way.
ProofingSettings load_proofing_settings(const std::filesystem::path& file);

// Writes `settings` to `file` (replaced whole, never half written).
std::expected<void, std::string> save_proofing_settings(const std::filesystem::path& file,
                                                        const ProofingSettings& settings);

}  // namespace loupewise::shell
