#include "workflows/copy_failures.h"

namespace loupewise {

void CopyFailures::add(const std::string& file_name, const std::string& error) {
  if (count == 0) first_error = file_name + ": " + error;
  ++count;
  if (files.size() < kListed) files.push_back({file_name, error});
}

void add_failures(Json& payload, const CopyFailures& failures) {
  payload["failed_count"] = failures.count;
  payload["first_error"] = failures.count > 0 ? Json(failures.first_error) : Json(nullptr);
  Json files = Json::array();
  for (const auto& file : failures.files) files.push_back(Json{{"file_name", file.file_name}, {"error", file.error}});
  payload["failed_files"] = std::move(files);
}

}  // namespace loupewise
