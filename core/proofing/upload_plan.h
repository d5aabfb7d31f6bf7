#pragma once
// What an upload of a folder would do: its project and how many of its
// online photos the project holds already and how many it would send.

#include <optional>
#include <vector>

#include "proofing/online_photos.h"
#include "proofing/projects.h"
#include "proofing/service_client.h"

namespace loupewise {
class DbState;
}

namespace loupewise::proofing {

struct UploadPlan {
  std::optional<Project> project;
  int pending = 0;     // photos the upload would send
  int on_website = 0;  // photos the project holds
};

Json to_json(const UploadPlan& plan);

// True when the project's photos hold `photo`: one uploaded with its asset
// id, or one of its name uploaded without an id.
bool holds(const std::vector<ProjectPhoto>& online, const OnlinePhoto& photo);

// The folder's project and counts; fails with the service's or the
// catalogue's text.
Result<UploadPlan> plan_upload(ServiceClient& client, DbState& db, const std::string& folder_id);

}  // namespace loupewise::proofing
