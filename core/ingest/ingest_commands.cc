#include "ingest/ingest_commands.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "app/ids.h"
#include "app/logging.h"
#include "ingest/ingest_plan.h"
#include "ingest/ingest_run.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::ingest";

// The running ingests by id, each with its cancel flag.
class IngestRegistry {
 public:
  std::shared_ptr<std::atomic<bool>> add(const std::string& id) {
    std::lock_guard lock(mutex_);
    return running_[id] = std::make_shared<std::atomic<bool>>(false);
  }
  void remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    running_.erase(id);
  }
  // Sets the flag of `id`, or of every running ingest when there is no id.
  void cancel(const std::optional<std::string>& id) {
    std::lock_guard lock(mutex_);
    for (auto& [key, flag] : running_)
      if (!id || key == *id) flag->store(true);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_;
};

IngestRegistry& registry() {
  static IngestRegistry instance;
  return instance;
}

Outcome plan_ingest(const Json& args, CommandContext& ctx) {
  auto options = ingest::options_from_json(args["options"]);
  if (!options) return Outcome::failure(options.error());
  auto plan = ingest::make_plan(*options, ctx.db);
  if (!plan) return Outcome::failure(plan.error());
  return Outcome::success(ingest::plan_summary_json(*plan, *options));
}

Outcome start_ingest(const Json& args, CommandContext& ctx) {
  auto options = ingest::options_from_json(args["options"]);
  if (!options) return Outcome::failure(options.error());
  auto plan = ingest::make_plan(*options, ctx.db);
  if (!plan) return Outcome::failure(plan.error());
  if (auto refusal = ingest::space_refusal(*plan)) return Outcome::failure(*refusal);

  const std::string id = new_uuid_v4();
  auto cancel = registry().add(id);
  Json started = ingest::plan_summary_json(*plan, *options);
  started["ingest_id"] = id;
  ctx.host.emit("ingest://started", started);
  log::info(kTarget, "Ingest " + id + " started: " + std::to_string(plan->files()) + " files, " +
                         std::to_string(plan->bytes) + " bytes");

  ingest::RunControl control;
  control.cancel = cancel.get();
  ingest::IngestSummary summary = ingest::run_plan(*plan, *options, ctx.db, ctx.host, id, control);
  registry().remove(id);

  Json result = ingest::summary_json(summary, *options);
  result["ingestId"] = id;
  Json completed = result;
  completed.erase("ingestId");
  completed["ingest_id"] = id;
  ctx.host.emit("ingest://completed", completed);
  log::info(kTarget, "Ingest " + id + " ended: " + std::to_string(summary.copied) + " copied, " +
                         std::to_string(summary.skipped) + " skipped, " + std::to_string(summary.duplicates) +
                         " duplicates, " + std::to_string(summary.failed.size()) + " failed" +
                         (summary.cancelled ? " (cancelled)" : ""));
  return Outcome::success(std::move(result));
}

Outcome cancel_ingest(const Json& args, CommandContext&) {
  std::optional<std::string> id;
  if (args["ingestId"].is_string()) id = args["ingestId"].get<std::string>();
  registry().cancel(id);
  return Outcome::success();
}

}  // namespace

void bind_ingest_commands(Dispatcher& dispatcher) {
  dispatcher.bind("plan_ingest", plan_ingest);
  dispatcher.bind("start_ingest", start_ingest);
  dispatcher.bind("cancel_ingest", cancel_ingest);
}

}  // namespace loupewise
