#include "analysis/grouping.h"

#include <algorithm>

#include "analysis/difference_hash.h"

namespace loupewise::analysis {
namespace {

// One shot: the files of one stem next to each other in the list.
struct Frame {
  std::size_t first = 0;  // index of its first file in the list
  std::size_t count = 0;
  const GroupCandidate* head = nullptr;
  std::optional<double> bias;
  std::optional<std::uint64_t> hash;
};

std::vector<Frame> frames_of(std::span<const GroupCandidate> list) {
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const GroupCandidate& c = list[i];
    if (!frames.empty()) {
      Frame& last = frames.back();
      if (last.head->stem == c.stem && last.head->body == c.body &&
          last.head->capture_seconds == c.capture_seconds) {
        ++last.count;
        if (!last.bias) last.bias = c.exposure_bias;
        if (!last.hash) last.hash = c.hash;
        continue;
      }
    }
    frames.push_back({i, 1, &c, c.exposure_bias, c.hash});
  }
  return frames;
}

bool close(const Frame& a, const Frame& b, int distance) {
  return a.hash && b.hash && hash_distance(*a.hash, *b.hash) <= distance;
}

bool follows(const Frame& before, const Frame& after, double gap) {
  const auto& t0 = before.head->capture_seconds;
  const auto& t1 = after.head->capture_seconds;
  if (!t0 || !t1 || before.head->body != after.head->body) return false;
  const double step = *t1 - *t0;
  return step >= 0 && step <= gap + 1e-9;
}

// How many frames from `start` of the run [start, end) form a bracket: the
// most of 3, 5 or 7 consecutive frames with all-different biases; 0 when
// fewer than 3 start there.
std::size_t bracket_at(const std::vector<Frame>& frames, std::size_t start, std::size_t end, const GroupingRule& rule) {
  std::size_t length = 0;
  for (std::size_t i = start; i < end && length < 7; ++i, ++length) {
    if (!frames[i].bias) break;
    if (i > start && !close(frames[i - 1], frames[i], rule.bracket_distance)) break;
    bool repeated = false;
    for (std::size_t j = start; j < i; ++j) repeated = repeated || *frames[j].bias == *frames[i].bias;
    if (repeated) break;
  }
  if (length < 3) return 0;
  return length % 2 == 1 ? length : length - 1;
}

}  // namespace

std::vector<PhotoGroup> group_photos(std::span<const GroupCandidate> sorted, const GroupingRule& rule) {
  const std::vector<Frame> frames = frames_of(sorted);
  std::vector<PhotoGroup> groups;
  auto group_of = [&](GroupKind kind, std::size_t from, std::size_t to) {
    PhotoGroup group{kind, {}, static_cast<int>(to - from)};
    for (std::size_t f = from; f < to; ++f)
      for (std::size_t i = 0; i < frames[f].count; ++i) group.asset_ids.push_back(sorted[frames[f].first + i].asset_id);
    groups.push_back(std::move(group));
  };

  std::size_t run_start = 0;
  while (run_start < frames.size()) {
    std::size_t run_end = run_start + 1;
    while (run_end < frames.size() && follows(frames[run_end - 1], frames[run_end], rule.gap_seconds)) ++run_end;
    // Within the run: brackets first, bursts from the frames between them.
    std::size_t burst_start = run_start;
    auto close_burst = [&](std::size_t end) {
      if (end - burst_start >= 2) group_of(GroupKind::burst, burst_start, end);
    };
    for (std::size_t f = run_start; f < run_end;) {
      if (std::size_t length = bracket_at(frames, f, run_end, rule)) {
        close_burst(f);
        group_of(GroupKind::bracket, f, f + length);
        f += length;
        burst_start = f;
        continue;
      }
      if (f > burst_start && !close(frames[f - 1], frames[f], rule.burst_distance)) {
        close_burst(f);
        burst_start = f;
      }
      ++f;
    }
    close_burst(run_end);
    run_start = run_end;
  }
  return groups;
}

void sort_for_grouping(std::vector<GroupCandidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const GroupCandidate& a, const GroupCandidate& b) {
    if (a.capture_seconds.has_value() != b.capture_seconds.has_value()) return a.capture_seconds.has_value();
    if (a.body != b.body) return a.body < b.body;
    if (a.capture_seconds && *a.capture_seconds != *b.capture_seconds) return *a.capture_seconds < *b.capture_seconds;
    if (a.stem != b.stem) return a.stem < b.stem;
    return a.asset_id < b.asset_id;
  });
}

}  // namespace loupewise::analysis
