#pragma once
// Raw TCP connections to a test server, for requests no HTTP client would
// send: malformed framing, slow senders, many sockets.
#include <chrono>
#include <cstddef>
#include <string>

namespace loupewise::proofing::testing {

// A connection to the loopback `port` from the loopback address `source`
// (any of 127.0.0.0/8, so tests can act as many clients); -1 on failure.
int connect_from(int port, const std::string& source = "127.0.0.1");

// A connection that has sent `text`; -1 on failure.
int connect_and_send(int port, const std::string& text);

// Sends all of `text`; false once the connection refuses it.
bool send_all(int fd, const std::string& text);

// One answer on `fd`: its head and, by Content-Length, its body (waiting at
// most five seconds for each part).
std::string read_answer(int fd);

// Everything the server sends until it closes the connection or `quiet`
// passes without a byte.
std::string read_until_closed(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(2000));

// Whether the server has closed `fd` (or reset it) within `wait`.
bool closed_within(int fd, std::chrono::milliseconds wait);

// The resident memory of this process, from /proc/self/status.
std::size_t resident_bytes();

// How many answers (status lines) `text` holds.
int answer_count(const std::string& text);

}  // namespace loupewise::proofing::testing
