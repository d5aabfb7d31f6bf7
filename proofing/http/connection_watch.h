#pragma once
// Deadlines of the open connections, so a slow client cannot hold one:
// a request's head must arrive within `head` of the connection being ready
// for it (accepted, or its last answer sent), and its body, after the same
// grace, at `min_body_rate` bytes a second on average. A connection past its
// deadline is answered 408 and shut. Connections are keyed by any stable
// pointer (the server's connection handle).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace loupewise::proofing::http {

struct Deadlines {
  std::chrono::milliseconds head{10'000};
  std::size_t min_body_rate = 1024;  // bytes a second
};

class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionWatch(Deadlines deadlines);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  // Checks the deadlines every `period` on a thread of its own until the
  // watch goes away.
  void start(std::chrono::milliseconds period);

  // A connection on socket `fd` was accepted; its first head is awaited.
  void opened(const void* key, int fd);
  // The connection ended; its socket is no longer watched.
  void closed(const void* key);
  // A request's head arrived; its body is awaited. False when the watch
  // already ended the connection.
  bool head_received(const void* key);
  // `bytes` more of the body arrived.
  void body_received(const void* key, std::size_t bytes);
  // The whole request arrived and is being answered: no deadline until
  // answered(). False when the watch already ended the connection.
  bool request_complete(const void* key);
  // The answer was sent; the next head is awaited.
  void answered(const void* key);

  // Ends the connections past their deadline at `now`; answers how many.
  std::size_t sweep(Clock::time_point now);

 private:
  enum class Phase { head, body, answering };
  struct Entry {
    int fd;
    Phase phase = Phase::head;
    Clock::time_point since;
    std::size_t bytes = 0;
    bool ended = false;
  };
  bool overdue(const Entry& entry, Clock::time_point now) const;
  bool enter(const void* key, Phase phase);

  const Deadlines deadlines_;
  std::mutex mutex_;
  std::unordered_map<const void*, Entry> entries_;
  std::condition_variable stopping_changed_;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace loupewise::proofing::http
