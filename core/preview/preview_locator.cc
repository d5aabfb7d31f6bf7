#include "preview/preview_locator.h"

#include <algorithm>
#include <string_view>

#include "preview/embedded_jpeg.h"
#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

// The first read of a candidate: enough for a JPEG's first segments, so a
// span that is no displayable JPEG (a lossless sensor stream) costs little.
constexpr std::size_t kCandidateHead = 4096;

bool has_text(ByteReader& data, std::size_t at, std::string_view text) {
  if (data.size() < at + text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (data.at(at + i) != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

// RAF: the header slot's span read whole, as the RAF rule takes it.
std::optional<LocatedJpeg> raf_jpeg(int fd, std::size_t size, ByteReader& header, ReadBudget& reads) {
  auto range = raf_slot_jpeg(header, 84);
  if (!range) range = raf_slot_jpeg(header, 68);
  if (!range || header.error()) return std::nullopt;
  ByteReader jpeg = ByteReader::growing(fd, size, range->begin, range->size(), range->end, &reads);
  (void)jpeg.at(range->begin);  // reads the whole span at once
  if (jpeg.error()) return std::nullopt;
  return LocatedJpeg{*range, jpeg.take(range->begin, range->end)};
}

}  // namespace

std::optional<RawStructure> read_raw_structure(ByteReader& data) {
  if (has_text(data, 6, "HEAPCCDR")) return read_ciff_structure(data);
  if (has_text(data, 4, "ftyp")) return read_bmff_structure(data);
  if (has_text(data, 0, "II") || has_text(data, 0, "MM")) return read_tiff_structure(data);
  return std::nullopt;
}

std::size_t largest_unexplained(std::vector<ByteRange> explained, std::size_t size) {
  std::ranges::sort(explained, {}, &ByteRange::begin);
  std::size_t covered = 0, largest = 0;
  for (const auto& span : explained) {
    if (span.begin > covered) largest = std::max(largest, span.begin - covered);
    covered = std::max(covered, span.end);
  }
  if (size > covered) largest = std::max(largest, size - covered);
  return largest;
}

std::optional<LocatedJpeg> locate_by_structure(int fd, std::size_t size, ReadBudget& count) {
  ReadBudget directory_reads{0, kDirectoryBudget};
  ReadBudget candidate_reads{0, size};
  struct Tally {
    ReadBudget& total;
    ReadBudget& a;
    ReadBudget& b;
    ~Tally() { total.used += a.used + b.used; }
  } tally{count, directory_reads, candidate_reads};

  ByteReader directories(fd, size, kDirectoryWindow, &directory_reads);
  if (is_raf(directories)) return raf_jpeg(fd, size, directories, candidate_reads);
  auto structure = read_raw_structure(directories);
  if (!structure) return std::nullopt;

  // Largest declared span first; a span smaller than the JPEG in hand
  // cannot hold a larger one.
  auto& candidates = structure->candidates;
  std::ranges::sort(candidates, [](const ByteRange& a, const ByteRange& b) {
    return a.size() != b.size() ? a.size() > b.size() : a.begin < b.begin;
  });
  std::optional<ByteRange> best;
  std::optional<ByteReader> best_bytes;
  std::vector<std::size_t> tried;
  for (const auto& c : candidates) {
    if (best && c.size() < best->size()) break;
    if (std::ranges::find(tried, c.begin) != tried.end()) continue;
    tried.push_back(c.begin);
    ByteReader reader =
        ByteReader::growing(fd, size, c.begin, std::min(kCandidateHead, c.size()), c.end, &candidate_reads);
    auto jpeg = jpeg_at(reader, c.begin);
    if (reader.error()) return std::nullopt;
    if (!jpeg) continue;
    structure->explained.push_back(*jpeg);
    if (!best || jpeg->size() > best->size() || (jpeg->size() == best->size() && jpeg->begin < best->begin)) {
      best = jpeg;
      best_bytes = std::move(reader);
    }
  }
  if (!best || largest_unexplained(std::move(structure->explained), size) >= best->size()) return std::nullopt;
  return LocatedJpeg{*best, best_bytes->take(best->begin, best->end)};
}

}  // namespace loupewise::preview
