#pragma once
// The headless host: the core without a window, driven by JSON lines.
//   in:  {"id":1,"cmd":"list_folders","args":{}}   a request
//        {"pick":"/dir"} | {"pick":null} | {"pick":"interrupted"}
//                                                  the next folder-picker answer
//   out: {"id":1,"ok":<value>} | {"id":1,"error":<error value>}
//        {"event":"scan://progress","payload":{…}}
#include <deque>
#include <istream>
#include <mutex>
#include <ostream>

#include "app/host.h"
#include "bridge/dispatcher.h"

namespace loupewise {

// Writes whole JSON lines to one stream; safe from any thread.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  // Writes `line` as one line of JSON text.
  void write(const Json& line);
  // Writes `text`, one JSON value on one line, as it is.
  void write_text(const std::string& text);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

// Where the headless host finds the proofing service: its base URL and a
// file holding the current access token (a script keeps it fresh; a refresh
// reads it again).
struct HeadlessProofing {
  std::string base_url;
  std::filesystem::path token_file;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::filesystem::path app_data_dir, LineWriter& out, HeadlessProofing proofing = {})
      : app_data_dir_(std::move(app_data_dir)), out_(out), proofing_(std::move(proofing)) {}

  std::expected<std::filesystem::path, std::string> app_data_dir() override { return app_data_dir_; }
  // Takes the oldest queued answer; with none queued there is no answer.
  FolderPick pick_folder(const std::string& title) override;
  void emit(const std::string& event, const Json& payload) override;
  // There is no notification service here.
  std::expected<void, std::string> notify(const std::string& title, const std::optional<std::string>& body) override;
  // Both are logged and succeed: there is no file manager to show.
  std::expected<void, std::string> open_directory(const std::string& path) override;
  std::expected<void, std::string> reveal_file(const std::string& path) override;
  // The --proofing-url given; an error without one.
  std::expected<std::string, std::string> proofing_base_url() override;
  // The first line of the token file; "Not signed in" without a file or
  // when it is empty.
  std::expected<std::string, std::string> proofing_access_token(bool refresh) override;

  void queue_pick(FolderPick pick);

 private:
  std::filesystem::path app_data_dir_;
  LineWriter& out_;
  HeadlessProofing proofing_;
  std::mutex mutex_;
  std::deque<FolderPick> picks_;
};

// Reads request lines from `in` until it closes, running each request on a
// pool of `workers` threads and writing answers to `out`. Malformed lines get
// an error line and the loop goes on. Returns after every running command has
// answered.
void run_headless(std::istream& in, LineWriter& out, HeadlessHost& host, Dispatcher& dispatcher,
                  unsigned workers = 8);

}  // namespace loupewise
