#pragma once
// Where photo bytes live, by key. The embedded store keeps files in the data
// folder (file_blobs.h); a hosted deployment can put an object store behind
// the same interface. Keys are made by the service (lower-case hex).
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace loupewise::proofing {

// Why bytes could not be stored; `no_space` when the storage is full.
struct PutFailure {
  std::string text;
  bool no_space = false;
};

class BlobStore {
 public:
  virtual ~BlobStore() = default;

  // Stores `bytes` under `key` whole: when this answers, the bytes are
  // durable and readable; on failure nothing is left under the key.
  virtual std::expected<void, PutFailure> put(const std::string& key, std::string_view bytes) = 0;
  // The bytes under `key`; an error when absent.
  virtual std::expected<std::string, std::string> get(const std::string& key) = 0;
  // Removes the bytes under `key`; an absent key is no error.
  virtual std::expected<void, std::string> remove(const std::string& key) = 0;
  // Every stored key.
  virtual std::expected<std::vector<std::string>, std::string> keys() = 0;
};

}  // namespace loupewise::proofing
