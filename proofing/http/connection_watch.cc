#include "http/connection_watch.h"

#include <sys/socket.h>

#include <string_view>

namespace loupewise::proofing::http {
namespace {

// Written straight to the socket: the server is only reading from it then.
constexpr std::string_view kTimedOut =
    "HTTP/1.1 408 Request Timeout\r\n"
    "Content-Type: application/json\r\n"
    "Content-Length: 29\r\n"
    "Connection: close\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Cache-Control: no-store\r\n"
    "\r\n"
    "{\"error\":\"Request timed out\"}";

}  // namespace

ConnectionWatch::ConnectionWatch(Deadlines deadlines) : deadlines_(deadlines) {}

ConnectionWatch::~ConnectionWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
}

void ConnectionWatch::start(std::chrono::milliseconds period) {
  sweeper_ = std::thread([this, period] {
    std::unique_lock lock(mutex_);
    while (!stopping_changed_.wait_for(lock, period, [this] { return stopping_; })) {
      lock.unlock();
      sweep(Clock::now());
      lock.lock();
    }
  });
}

void ConnectionWatch::opened(const void* key, int fd) {
  std::lock_guard lock(mutex_);
  entries_[key] = Entry{fd, Phase::head, Clock::now()};
}

void ConnectionWatch::closed(const void* key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

bool ConnectionWatch::enter(const void* key, Phase phase) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return true;
  if (found->second.ended) return false;
  found->second.phase = phase;
  found->second.since = Clock::now();
  found->second.bytes = 0;
  return true;
}

bool ConnectionWatch::head_received(const void* key) { return enter(key, Phase::body); }

bool ConnectionWatch::request_complete(const void* key) { return enter(key, Phase::answering); }

void ConnectionWatch::answered(const void* key) { enter(key, Phase::head); }

void ConnectionWatch::body_received(const void* key, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  if (auto found = entries_.find(key); found != entries_.end()) found->second.bytes += bytes;
}

bool ConnectionWatch::overdue(const Entry& entry, Clock::time_point now) const {
  auto waited = now - entry.since;
  switch (entry.phase) {
    case Phase::head: return waited > deadlines_.head;
    case Phase::body: {
      if (waited <= deadlines_.head) return false;
      auto late_ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited - deadlines_.head).count();
      return entry.bytes < deadlines_.min_body_rate * static_cast<std::size_t>(late_ms) / 1000;
    }
    case Phase::answering: return false;
  }
  return false;
}

std::size_t ConnectionWatch::sweep(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::size_t ended = 0;
  for (auto& [key, entry] : entries_) {
    if (entry.ended || !overdue(entry, now)) continue;
    // The socket stays open until the server sees the shutdown and closes
    // it, after closed(), so the descriptor cannot belong to another
    // connection yet.
    ::send(entry.fd, kTimedOut.data(), kTimedOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(entry.fd, SHUT_RDWR);
    entry.ended = true;
    ++ended;
  }
  return ended;
}

}  // namespace loupewise::proofing::http
