#pragma once
// Counts the requests each client address has in progress, up to a cap:
// behind a proxy every connection comes from the proxy, so the cap per
// connection address is applied to the forwarded address instead.
#include <mutex>
#include <string>
#include <unordered_map>

namespace loupewise::proofing::http {

class AddressLimit {
 public:
  explicit AddressLimit(int cap) : cap_(cap) {}

  // Takes a place for `address`; false, taking none, when it holds the cap.
  bool take(const std::string& address);
  // Gives back a place taken for `address`.
  void give_back(const std::string& address);

 private:
  const int cap_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> held_;
};

}  // namespace loupewise::proofing::http
