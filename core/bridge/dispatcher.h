#pragma once
// Dispatcher: looks a command up in the command table, decodes its arguments
// and runs its handler synchronously. The shell and the headless host call
// invoke() from their worker threads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/host.h"
#include "app/json.h"

namespace loupewise {

class DbState;

namespace preview {
class Engine;
}

// A command's result: the success value, or the error value (a text for
// most commands, a RecoveryError object for the emergency-data ones).
struct Outcome {
  bool ok = true;
  Json value;
  // A success value already written as JSON text (a long list is written
  // straight from its rows rather than built as a tree); `value` is then
  // null. Set only by success_text.
  std::optional<std::string> text;

  static Outcome success(Json v = nullptr) { return {true, std::move(v), std::nullopt}; }
  static Outcome failure(Json e) { return {false, std::move(e), std::nullopt}; }
  static Outcome success_text(std::string json) { return {true, nullptr, std::move(json)}; }
};

// A command's result as JSON text, as it goes to the page or a request line.
struct TextOutcome {
  bool ok = true;
  std::string text;
};

// What a handler gets besides its arguments: the running core's host,
// catalogue and preview engine (null when the core runs without one).
struct CommandContext {
  Host& host;
  DbState& db;
  preview::Engine* engine;
};

// A handler receives the decoded arguments: an object holding every key of
// the command's table row (absent nullable keys as null), already checked
// against their declared types.
using Handler = std::function<Outcome(const Json& args, CommandContext& ctx)>;

class Dispatcher {
 public:
  // `engine` is handed to every handler; it must outlive the dispatcher.
  Dispatcher(Host& host, std::shared_ptr<DbState> db, preview::Engine* engine = nullptr);

  // Attaches the handler of a command of the table. Binding happens before
  // the first invoke; binding a name the table lacks is a programming error
  // and aborts, naming it on standard error.
  void bind(std::string_view name, Handler handler);

  // True once a handler is bound to `name`.
  bool bound(std::string_view name) const;

  // Runs one request. Unknown names and undecodable arguments fail without
  // running anything; a command without a handler answers
  // "Command not available yet: <name>". Thread-safe once binding is done.
  // The result comes as a value (an answer the handler wrote as text is
  // parsed back), for callers in the process.
  Outcome invoke(std::string_view name, const Json& args);

  // The same run, its result as JSON text (json_text of a value; an answer
  // the handler wrote as text as it is), for callers that send it on.
  TextOutcome invoke_text(std::string_view name, const Json& args);

 private:
  Outcome run(std::string_view name, const Json& args);

  Host& host_;
  std::shared_ptr<DbState> db_;
  preview::Engine* engine_;
  std::unordered_map<std::string, Handler> handlers_;
};

}  // namespace loupewise
