#pragma once
// Release versions as the update manifest gives them: MAJOR.MINOR.PATCH with
// an optional "v" before, an optional pre-release after "-" and optional
// build data after "+" (ignored), ordered as semantic versions are.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loupewise::shell {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated parts after "-"
};

// The version `text` names; none when it is not of that form.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` is older than, as new as, or newer than
// `b`. A pre-release comes before its release.
int compare_versions(const Version& a, const Version& b);

}  // namespace loupewise::shell
