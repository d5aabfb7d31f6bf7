#include "headless_host.h"

#include <fstream>
#include <string>

#include "app/logging.h"
#include "app/worker_pool.h"

namespace loupewise {
namespace {
constexpr std::string_view kTarget = "loupewise_headless";

Json error_line(const Json& id, std::string message) { return Json{{"id", id}, {"error", std::move(message)}}; }

FolderPick pick_from_json(const Json& value) {
  if (value.is_null()) return {FolderPick::Kind::Cancelled, {}};
  if (value.is_string() && value.get<std::string>() != "interrupted")
    return {FolderPick::Kind::Path, value.get<std::string>()};
  return {FolderPick::Kind::NoAnswer, {}};
}
}  // namespace

void LineWriter::write(const Json& line) { write_text(json_text(line)); }

void LineWriter::write_text(const std::string& text) {
  std::lock_guard lock(mutex_);
  out_ << text << '\n';
  out_.flush();
}

FolderPick HeadlessHost::pick_folder(const std::string&) {
  std::lock_guard lock(mutex_);
  if (picks_.empty()) return {};
  FolderPick pick = std::move(picks_.front());
  picks_.pop_front();
  return pick;
}

void HeadlessHost::emit(const std::string& event, const Json& payload) {
  out_.write(Json{{"event", event}, {"payload", payload}});
}

std::expected<void, std::string> HeadlessHost::notify(const std::string&, const std::optional<std::string>&) {
  return std::unexpected("no notification service in the headless host");
}

std::expected<void, std::string> HeadlessHost::open_directory(const std::string& path) {
  log::info(kTarget, "Open directory: " + path);
  return {};
}

std::expected<void, std::string> HeadlessHost::reveal_file(const std::string& path) {
  log::info(kTarget, "Reveal file: " + path);
  return {};
}

std::expected<std::string, std::string> HeadlessHost::proofing_base_url() {
  if (proofing_.base_url.empty()) return std::unexpected("No proofing service: start with --proofing-url URL");
  return proofing_.base_url;
}

std::expected<std::string, std::string> HeadlessHost::proofing_access_token(bool) {
  if (proofing_.token_file.empty()) return std::unexpected("Not signed in");
  std::ifstream in(proofing_.token_file);
  std::string token;
  std::getline(in, token);
  while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
  if (token.empty()) return std::unexpected("Not signed in");
  return token;
}

void HeadlessHost::queue_pick(FolderPick pick) {
  std::lock_guard lock(mutex_);
  picks_.push_back(std::move(pick));
}

void run_headless(std::istream& in, LineWriter& out, HeadlessHost& host, Dispatcher& dispatcher, unsigned workers) {
  WorkerPool pool(workers);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto parsed = parse_json_depth_limited(line);
    if (!parsed || !parsed->is_object()) {
      const std::string why = parsed ? "" : parsed.error() + "; ";
      out.write(error_line(nullptr, "Malformed request: " + why + "expected one JSON object per line"));
      continue;
    }
    Json& request = *parsed;
    if (request.contains("pick")) {
      host.queue_pick(pick_from_json(request["pick"]));
      continue;
    }
    Json id = request.value("id", Json(nullptr));
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
      out.write(error_line(id, "Malformed request: \"cmd\" must be a command name"));
      continue;
    }
    Json args = request.value("args", Json::object());
    pool.submit([&out, &dispatcher, id, name = cmd->get<std::string>(), args = std::move(args)] {
      // The answer goes out as the dispatcher wrote it, never copied into a
      // tree again: a window of ten thousand assets is megabytes of text.
      TextOutcome outcome = dispatcher.invoke_text(name, args);
      out.write_text("{\"id\":" + json_text(id) + (outcome.ok ? ",\"ok\":" : ",\"error\":") + outcome.text + "}");
    });
  }
}

}  // namespace loupewise
