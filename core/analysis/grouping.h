#pragma once
// The grouping rule: which photos of a folder are one burst, and which are
// one exposure bracket. A pure function over the folder's list sorted by
// body and capture time, in linear time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace loupewise::analysis {

// One file of the folder as the rule sees it.
struct GroupCandidate {
  std::string asset_id;
  // The file name without its extension: the RAW and the JPEG of one shot
  // share it and count as one frame.
  std::string stem;
  // The camera body that took it; files of different bodies never group.
  std::string body;
  // When the shutter fired, in seconds to the millisecond, with the fraction
  // when the camera records one; none: the photo is never grouped.
  std::optional<double> capture_seconds;
  std::optional<double> exposure_bias;  // in EV
  std::optional<std::uint64_t> hash;    // difference hash of the preview
};

struct GroupingRule {
  double gap_seconds = 1.0;     // the largest step between two frames of a group
  int burst_distance = 14;      // hash bits two consecutive burst frames may differ in
  int bracket_distance = 22;    // the same for the frames of a bracket
};

enum class GroupKind { burst, bracket };

struct PhotoGroup {
  GroupKind kind = GroupKind::burst;
  std::vector<std::string> asset_ids;  // in list order, both files of a pair
  int frames = 0;                      // shots, a RAW+JPEG pair counted once
};

// The groups of `sorted` (ordered by sort_for_grouping), in list
// order; photos in no group are left out. A run of frames of one body, each
// within the gap of the one before, holds brackets and bursts: the most of
// 3, 5 or 7 consecutive frames whose exposure biases all differ (and whose
// hashes are within bracket_distance) are a bracket; the other frames chain into a
// burst while each is within burst_distance of the one before (a bracket
// between them breaks the chain). A burst has at least two frames.
std::vector<PhotoGroup> group_photos(std::span<const GroupCandidate> sorted, const GroupingRule& rule = {});

// `candidates` in the order group_photos wants: photos without a capture
// time last, the others body by body (two cameras shooting at once stay
// apart), each body's by capture time, then stem, then asset id.
void sort_for_grouping(std::vector<GroupCandidate>& candidates);

}  // namespace loupewise::analysis
