#pragma once
// Back-end logging: one facility, minimum level info, lines of the form
// [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message in UTC, written to one stream
// and forwarded to the web view.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace loupewise::log {

// Sends every finished log line (without newline) somewhere else: the shell
// forwards it to the page, tests capture it. Pass nullptr to stop.
using Forwarder = std::function<void(std::string_view line)>;

// Sets where lines go: `stream` (stdout in the app, stderr in the headless
// host) and the forwarder. Safe to call again; the last call wins.
void init(std::FILE* stream, Forwarder forwarder = nullptr);

// Replaces only the forwarder.
void set_forwarder(Forwarder forwarder);

void info(std::string_view target, std::string_view message);
void warn(std::string_view target, std::string_view message);
void error(std::string_view target, std::string_view message);
// Debug lines are below the minimum level and never written.
void debug(std::string_view target, std::string_view message);

}  // namespace loupewise::log
