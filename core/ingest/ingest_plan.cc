#include "ingest/ingest_plan.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <tuple>

#include "app/paths.h"
#include "catalog/db_state.h"
#include "preview/exif_reader.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;

// A photo found on a card, with what its names are made from.
struct FoundPhoto {
  std::size_t source = 0;
  CardPhoto photo;
  CaptureTime time;
  std::string camera;
};

bool lies_inside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) a = inner.lexically_normal();
  fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) b = outer.lexically_normal();
  auto [end_b, end_a] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  // "/card/" normalises with an empty last part: it matches anything below.
  return end_b == b.end() || (std::next(end_b) == b.end() && end_b->empty());
}

// The EXIF Model text without the quotes the reader's rendering puts around it.
std::string camera_body(const std::optional<std::string>& model) {
  if (!model) return {};
  std::string text = *model;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

FoundPhoto describe(std::size_t source, CardPhoto photo) {
  FoundPhoto found{source, std::move(photo), capture_time_from_seconds(0), {}};
  const CardFile& main = found.photo.main();
  found.time = capture_time_from_seconds(main.modified_seconds);
  if (found.photo.video) return found;
  preview::ExtractedExif exif = preview::read_exif_file(main.path);
  if (exif.capture_time)
    if (auto t = parse_capture_time(*exif.capture_time)) found.time = *t;
  found.camera = camera_body(exif.camera_model);
  return found;
}

bool taken_on_disk(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// What follows the photo's stem in one of its file names: ".CR3", ".CR3.xmp".
std::string name_tail(const CardPhoto& photo, const CardFile& file) {
  if (file.name.starts_with(photo.stem)) return file.name.substr(photo.stem.size());
  auto ext = split_file_name(file.name).extension;
  return ext ? "." + std::string(*ext) : std::string();
}

// The nearest folder that exists on the way up to `path`.
fs::path existing_ancestor(fs::path path) {
  std::error_code ec;
  while (!fs::exists(path, ec) && path.has_parent_path() && path.parent_path() != path) path = path.parent_path();
  return path;
}

DestinationSpace space_of(const fs::path& path) {
  DestinationSpace space{path, 0, 0, true};
  struct statvfs vfs {};
  if (::statvfs(existing_ancestor(path).c_str(), &vfs) == 0)
    space.free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return space;
}

dev_t device_of(const fs::path& path) {
  struct stat st {};
  return ::stat(existing_ancestor(path).c_str(), &st) == 0 ? st.st_dev : 0;
}

class Namer {
 public:
  explicit Namer(const IngestOptions& options) : options_(options) {}

  // Names the photo's files under both roots, with `kept_stem` when given
  // and free; a problem when a name is refused.
  std::optional<std::string> name(const FoundPhoto& found, std::uint64_t sequence,
                                  const std::optional<std::string>& kept_stem, PlannedPhoto& out) {
    const IngestSource& source = options_.sources[found.source];
    NameFields fields{found.time, options_.job, found.camera, source.label, found.photo.stem, sequence,
                      options_.sequence_width};
    const std::string folder = expand_folder(options_.folder_template, fields);
    const std::string backup_folder = expand_folder(options_.backup_folder_template, fields);
    const std::string stem = expand_file_stem(options_.file_template, fields);
    for (int attempt = kept_stem ? -1 : 0; attempt < 10000; ++attempt) {
      const std::string try_stem = attempt < 0    ? *kept_stem
                                   : attempt == 0 ? stem
                                                  : stem + "-" + std::to_string(attempt + 1);
      std::vector<fs::path> targets, backups;
      for (const CardFile& file : found.photo.files) {
        const std::string file_name = try_stem + name_tail(found.photo, file);
        if (auto refused = refused_name(folder + "/" + file_name)) return *refused;
        if (auto refused = refused_name(backup_folder + "/" + file_name)) return *refused;
        targets.push_back(options_.destination / folder / file_name);
        if (options_.backup) backups.push_back(*options_.backup / backup_folder / file_name);
      }
      if (std::ranges::any_of(targets, [&](const fs::path& p) { return taken(p); }) ||
          std::ranges::any_of(backups, [&](const fs::path& p) { return taken(p); }))
        continue;
      for (const auto& p : targets) claimed_.insert(p);
      for (const auto& p : backups) claimed_.insert(p);
      out.targets = std::move(targets);
      out.backups = std::move(backups);
      return std::nullopt;
    }
    return "No free name for " + stem;
  }

 private:
  bool taken(const fs::path& p) const { return claimed_.contains(p) || taken_on_disk(p); }

  const IngestOptions& options_;
  std::set<fs::path> claimed_;
};

// Per file of the record: where it went when it was ingested before.
std::expected<std::vector<std::optional<std::string>>, std::string> ingested_before(
    DbState& db, const std::vector<IngestedFile>& record) {
  auto guard = db.lock();
  std::vector<std::optional<std::string>> out;
  for (const IngestedFile& file : record) {
    auto found = ingested_to(guard.get(), file);
    if (!found) return std::unexpected(found.error());
    out.push_back(*found);
  }
  return out;
}

// Leaves out of a photo the files that an interrupted ingest copied
// already; the stem they were given, which the rest then keep.
std::optional<std::string> drop_ingested(PlannedPhoto& planned, FoundPhoto& found,
                                         const std::vector<std::optional<std::string>>& before) {
  std::optional<std::string> stem;
  std::vector<CardFile> files;
  std::vector<IngestedFile> record;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!before[i]) {
      files.push_back(found.photo.files[i]);
      record.push_back(planned.record[i]);
      continue;
    }
    const std::string name = fs::path(*before[i]).filename().string();
    const std::string tail = name_tail(found.photo, found.photo.files[i]);
    if (!stem && name.ends_with(tail)) stem = name.substr(0, name.size() - tail.size());
  }
  found.photo.files = std::move(files);
  planned.record = std::move(record);
  return stem;
}

}  // namespace

bool IngestPlan::fits() const {
  return std::ranges::all_of(space, [](const DestinationSpace& s) { return s.fits; });
}

int IngestPlan::files() const {
  int n = 0;
  for (const auto& p : photos) n += static_cast<int>(p.photo.files.size());
  return n;
}

std::expected<IngestPlan, std::string> make_plan(const IngestOptions& options, DbState& db) {
  for (const IngestSource& source : options.sources) {
    for (const fs::path* dest : {&options.destination, options.backup ? &*options.backup : nullptr})
      if (dest && lies_inside(*dest, source.path))
        return std::unexpected("The destination " + path_to_text(*dest) + " lies inside the source " +
                               path_to_text(source.path) + "; the card is never written to");
  }

  if (options.backup && (lies_inside(*options.backup, options.destination) ||
                         lies_inside(options.destination, *options.backup)))
    return std::unexpected("The backup " + path_to_text(*options.backup) +
                           " must be another folder than the destination " + path_to_text(options.destination) +
                           ", outside it");

  IngestPlan plan;
  std::vector<FoundPhoto> found;
  std::set<std::tuple<std::string, std::uint64_t, std::string>> seen;  // name, size, capture time
  for (std::size_t s = 0; s < options.sources.size(); ++s) {
    auto photos = list_card(options.sources[s].path);
    if (!photos) return std::unexpected(photos.error());
    for (CardPhoto& photo : *photos) {
      if (photo.video && !options.include_videos) {
        ++plan.videos_left_out;
        continue;
      }
      FoundPhoto f = describe(s, std::move(photo));
      const std::string when = capture_time_text(f.time);
      if (!seen.insert({f.photo.main().name, f.photo.main().size, when}).second) {
        ++plan.duplicates;
        continue;
      }
      found.push_back(std::move(f));
    }
  }
  std::ranges::stable_sort(found, {}, [](const FoundPhoto& f) { return std::tie(f.time, f.source, f.photo.stem); });

  Namer namer(options);
  // Every photo keeps the number of its place in capture order, skipped
  // ones too, so that an ingest resumed after an interruption numbers the
  // rest as the first run would have.
  std::uint64_t sequence = options.sequence_start - 1;
  for (FoundPhoto& f : found) {
    ++sequence;
    PlannedPhoto planned;
    planned.source = f.source;
    planned.capture_time = capture_time_text(f.time);
    for (const CardFile& file : f.photo.files)
      planned.record.push_back({options.sources[f.source].volume_id, file.name, file.size, planned.capture_time});
    std::optional<std::string> stem;
    if (options.skip_ingested) {
      auto before = ingested_before(db, planned.record);
      if (!before) return std::unexpected("Cannot read the ingest record: " + before.error());
      if (std::ranges::all_of(*before, [](const auto& d) { return d.has_value(); })) {
        ++plan.skipped_ingested;
        continue;
      }
      stem = drop_ingested(planned, f, *before);
    }
    if (auto problem = namer.name(f, sequence, stem, planned)) {
      plan.problems.push_back({path_to_text(f.photo.main().path), *problem});
      continue;
    }
    plan.bytes += f.photo.bytes();
    planned.photo = std::move(f.photo);
    plan.photos.push_back(std::move(planned));
  }

  plan.space.push_back(space_of(options.destination));
  if (options.backup) plan.space.push_back(space_of(*options.backup));
  const bool shared = options.backup && device_of(options.destination) == device_of(*options.backup);
  for (DestinationSpace& s : plan.space) {
    s.needed = shared ? 2 * plan.bytes : plan.bytes;
    s.fits = s.needed <= s.free;
  }
  return plan;
}

Json plan_summary_json(const IngestPlan& plan, const IngestOptions& options) {
  int photos = 0, videos = 0;
  for (const auto& p : plan.photos) (p.photo.video ? videos : photos)++;
  Json space = Json::array();
  for (const auto& s : plan.space)
    space.push_back({{"path", path_to_text(s.path)}, {"neededBytes", s.needed}, {"freeBytes", s.free}, {"fits", s.fits}});
  Json preview = Json::array();
  for (std::size_t i = 0; i < plan.photos.size() && i < 5; ++i)
    preview.push_back({{"source", path_to_text(plan.photos[i].photo.main().path)},
                       {"destination", path_to_text(plan.photos[i].targets.front())}});
  Json problems = Json::array();
  for (const auto& p : plan.problems) problems.push_back({{"file", p.file}, {"reason", p.reason}});
  Json sources = Json::array();
  for (const auto& s : options.sources) sources.push_back({{"path", path_to_text(s.path)}, {"label", s.label}});
  return {{"photos", photos},        {"videos", videos},
          {"files", plan.files()},   {"bytes", plan.bytes},
          {"skippedIngested", plan.skipped_ingested}, {"duplicates", plan.duplicates},
          {"videosLeftOut", plan.videos_left_out},    {"sources", sources},
          {"destinations", space},   {"fits", plan.fits()},
          {"preview", preview},      {"problems", problems}};
}

std::optional<std::string> space_refusal(const IngestPlan& plan) {
  for (const auto& s : plan.space)
    if (!s.fits)
      return "Not enough free space on " + path_to_text(s.path) + ": the ingest needs " + std::to_string(s.needed) +
             " bytes, " + std::to_string(s.free) + " are free";
  return std::nullopt;
}

}  // namespace loupewise::ingest
