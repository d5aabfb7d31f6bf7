#include "workflows/workflow_commands.h"

#include "workflows/pair_workflow.h"
#include "workflows/selection_sources.h"
#include "workflows/text_file.h"

namespace loupewise {
namespace {

std::vector<std::string> strings(const Json& list) { return list.get<std::vector<std::string>>(); }

// A command result: the value's JSON form, or the error text.
template <typename T>
Outcome answer(const std::expected<T, std::string>& result) {
  if (!result) return Outcome::failure(result.error());
  return Outcome::success(to_json(*result));
}

Outcome match_selection(const Json& args, CommandContext& ctx) {
  std::optional<std::string> folder_id;
  if (args["folderId"].is_string()) folder_id = args["folderId"].get<std::string>();
  auto rows = match_selection_sources(ctx.db, folder_id, strings(args["fileNames"]));
  if (!rows) return Outcome::failure(rows.error());
  Json out = Json::array();
  for (const auto& row : *rows) out.push_back(to_json(row));
  return Outcome::success(std::move(out));
}

Outcome export_selection(const Json& args, CommandContext& ctx) {
  return answer(export_selection_sources(ctx.host, strings(args["sourcePaths"]), args["targetDir"].get<std::string>()));
}

Outcome scan_pairs(const Json& args, CommandContext&) {
  return answer(scan_pair_matches(args["rawDir"].get<std::string>(), args["jpegDir"].get<std::string>(),
                                  args["direction"].get<std::string>()));
}

Outcome copy_matched(const Json& args, CommandContext&) {
  return answer(copy_matched_files(strings(args["filePaths"]), args["targetDir"].get<std::string>()));
}

Outcome write_text(const Json& args, CommandContext&) {
  const bool overwrite = args["overwrite"].is_boolean() && args["overwrite"].get<bool>();
  auto written = write_text_file(args["path"].get<std::string>(), args["text"].get<std::string>(), overwrite);
  if (!written) return Outcome::failure(written.error());
  return Outcome::success(nullptr);
}

}  // namespace

void bind_workflow_commands(Dispatcher& dispatcher) {
  dispatcher.bind("match_selection_sources", match_selection);
  dispatcher.bind("export_selection_sources", export_selection);
  dispatcher.bind("scan_pair_matches", scan_pairs);
  dispatcher.bind("copy_matched_files", copy_matched);
  dispatcher.bind("write_text_file", write_text);
}

}  // namespace loupewise
