#pragma once
// The proof route of the asset scheme: a compressed JPEG of a catalogued
// photo, looked up by its asset id (never by a path the page gives),
//   asset://localhost/proof/<asset id>?max=<long side px>&quality=<1..100>
// made from the photo's cached preview, else its cached thumbnail, else the
// file itself when it is a JPEG, and turned upright the way the web view
// turns that file by its EXIF orientation. The upload to the proofing service sends
// these, so only files the catalogue knows ever leave the machine.
#include <QUrl>

#include <expected>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "preview/jpeg_rendition.h"

namespace loupewise::shell {

using preview::decode_scaled;
using preview::encode_jpeg;
using preview::Picture;

// Finds the file to make an asset's proof from; an error text the user can
// read when the id is unknown or the photo has no JPEG to offer.
using ProofSourceLookup = std::function<std::expected<std::string, std::string>(const std::string& asset_id)>;

struct ProofRequest {
  std::string asset_id;
  int max_long_side = 0;
  int quality = 0;
};

// The proof request an asset URL makes: nothing when the URL is not one
// (an ordinary file asset); an error for a proof URL with bad values.
std::optional<std::expected<ProofRequest, std::string>> proof_request_of(const QUrl& url);

// Makes proofs. The pictures of the last few (asset, size) pairs are kept
// decoded, with the proofs made of them, since one upload asks for the same
// size at several qualities, some of them more than once.
// Safe to call from several threads.
class ProofRenderer {
 public:
  explicit ProofRenderer(ProofSourceLookup lookup);

  // The JPEG bytes of the proof, or an error text.
  std::expected<std::string, std::string> render(const ProofRequest& request);

 private:
  struct Cached {
    std::string asset_id;
    int max_long_side = 0;
    std::shared_ptr<const Picture> picture;
    std::map<int, std::shared_ptr<const std::string>> encoded;  // by quality
  };
  std::expected<std::shared_ptr<const Picture>, std::string> picture_for(const ProofRequest& request);

  ProofSourceLookup lookup_;
  std::mutex mutex_;
  std::list<Cached> recent_;  // newest first
};

}  // namespace loupewise::shell
