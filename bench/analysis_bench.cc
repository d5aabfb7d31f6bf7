// The accuracy and the cost of the image analysis, on a labelled set this
// program makes itself with ImageMagick (scenes of shapes and lines on a
// plasma ground) and the corpus generator (the 24-MP preview that the cost
// is timed on):
//   - each scene sharp, blurred (Gaussian σ 0.7, 1.2, 2, 3 px) and with
//     motion blur: "blur ordering" is the share of (sharp, blurred σ ≥ 1.2
//     or motion) pairs whose sharp frame scores higher;
//   - bursts of 3 to 12 frames of one scene with small shifts and noise,
//     0.1 to 0.4 s apart; ±1 EV brackets of 3 frames; unrelated frames
//     between them within the gap. The frames go through group_photos as a
//     folder would, with their labelled times and biases.
//
//   analysis_bench [--work DIR] [--scenes N] [--bursts N] [--brackets N] [--jobs N]
//
// DIR keeps the pictures between runs (default: a new folder under /tmp,
// removed at the end).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/grouping.h"
#include "analysis/sharpness_score.h"

namespace fs = std::filesystem;
using namespace loupewise::analysis;

namespace {

constexpr int kWidth = 1620, kHeight = 1080;

struct Options {
  fs::path work;
  bool keep = false;
  int scenes = 24;
  int bursts = 24;
  int brackets = 12;
  int jobs = 4;
};

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the shell commands, `jobs` at a time; false when one failed.
bool run_all(const std::vector<std::string>& commands, int jobs) {
  bool ok = true;
  for (std::size_t i = 0; i < commands.size(); i += jobs) {
    std::vector<std::future<int>> running;
    for (std::size_t j = i; j < std::min(commands.size(), i + jobs); ++j)
      running.push_back(std::async(std::launch::async, [&, j] { return std::system(commands[j].c_str()); }));
    for (std::size_t k = 0; k < running.size(); ++k)
      if (running[k].get() != 0) {
        std::fprintf(stderr, "failed: %s\n", commands[i + k].c_str());
        ok = false;
      }
  }
  return ok;
}

// The ImageMagick command drawing scene `seed` into `out` (a lossless master).
std::string scene_command(int seed, const fs::path& out) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string cmd = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -seed " +
                    std::to_string(seed) + " plasma:fractal -blur 0x3";
  for (int i = 0; i < 14; ++i) {
    const int x = pick(0, kWidth), y = pick(0, kHeight), w = pick(40, 400), h = pick(40, 300);
    cmd += " -fill 'rgb(" + std::to_string(pick(0, 255)) + "," + std::to_string(pick(0, 255)) + "," +
           std::to_string(pick(0, 255)) + ")'";
    if (i % 2) cmd += " -draw 'rectangle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + w) +
                      "," + std::to_string(y + h) + "'";
    else cmd += " -draw 'circle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + w / 2) + "," +
                std::to_string(y) + "'";
  }
  // Thin lines: the finest detail a blur takes away first.
  cmd += " -stroke black -strokewidth 2";
  for (int i = 0; i < 8; ++i)
    cmd += " -draw 'line " + std::to_string(pick(0, kWidth)) + "," + std::to_string(pick(0, kHeight)) + " " +
           std::to_string(pick(0, kWidth)) + "," + std::to_string(pick(0, kHeight)) + "'";
  return cmd + " " + out.string();
}

std::string derive(const fs::path& master, const std::string& effect, const fs::path& out) {
  return "convert " + master.string() + " " + effect + " -quality 90 " + out.string();
}

float sharpness_of(const fs::path& jpeg) {
  auto analysed = analyse_preview(read_bytes(jpeg));
  return analysed ? focus_value(analysed->sharpness) : -1.0f;
}

// A labelled frame of the grouping set.
struct Labelled {
  GroupCandidate candidate;
  fs::path file;
  int label = -1;  // burst or bracket number; -1 for an unrelated frame
  bool bracket = false;
};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--work") o.work = argv[i + 1], o.keep = true;
    else if (key == "--scenes") o.scenes = std::atoi(argv[i + 1]);
    else if (key == "--bursts") o.bursts = std::atoi(argv[i + 1]);
    else if (key == "--brackets") o.brackets = std::atoi(argv[i + 1]);
    else if (key == "--jobs") o.jobs = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (o.work.empty()) {
    char pattern[] = "/tmp/analysis-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    o.work = pattern;
  }
  fs::create_directories(o.work / "set");
  const fs::path set = o.work / "set";
  std::mt19937 rng(2027);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // Masters: blur scenes, burst scenes, bracket scenes, unrelated scenes.
  const int unrelated = o.bursts + o.brackets;
  const int masters = o.scenes + o.bursts + o.brackets + unrelated;
  std::vector<std::string> commands;
  auto master = [&](int n) { return set / ("scene-" + std::to_string(n) + ".png"); };
  for (int n = 0; n < masters; ++n)
    if (!fs::exists(master(n))) commands.push_back(scene_command(1000 + n, master(n)));
  if (!run_all(commands, o.jobs)) return 1;
  commands.clear();

  // Blur ordering.
  const std::vector<std::pair<std::string, std::string>> blurs = {
      {"sharp", ""}, {"g0.7", "-gaussian-blur 0x0.7"}, {"g1.2", "-gaussian-blur 0x1.2"},
      {"g2", "-gaussian-blur 0x2"}, {"g3", "-gaussian-blur 0x3"}, {"motion", "-motion-blur 0x5+30"}};
  auto blurred = [&](int n, const std::string& name) { return set / ("blur-" + std::to_string(n) + "-" + name + ".jpg"); };
  for (int n = 0; n < o.scenes; ++n)
    for (const auto& [name, effect] : blurs)
      if (!fs::exists(blurred(n, name))) commands.push_back(derive(master(n), effect, blurred(n, name)));

  // The folder: bursts, brackets and unrelated frames on one timeline.
  std::vector<Labelled> folder;
  double t = 1000;
  int next_unrelated = o.scenes + o.bursts + o.brackets;
  auto add_unrelated = [&] {
    const int n = next_unrelated++;
    const fs::path file = set / ("unrelated-" + std::to_string(n) + ".jpg");
    if (!fs::exists(file)) commands.push_back(derive(master(n), "", file));
    t += uniform(0.3, 0.8);
    folder.push_back({{file.stem().string(), file.stem().string(), "Canon EOS R5", t, 0.0, {}}, file, -1, false});
  };
  for (int b = 0; b < o.bursts; ++b) {
    const int frames = 3 + b % 10;
    t += uniform(5, 20);
    for (int f = 0; f < frames; ++f) {
      const fs::path file = set / ("burst-" + std::to_string(b) + "-" + std::to_string(f) + ".jpg");
      const std::string effect = "-roll +" + std::to_string(pick(0, 12)) + "+" + std::to_string(pick(0, 8)) +
                                 " -attenuate 0.4 +noise Gaussian";
      if (!fs::exists(file)) commands.push_back(derive(master(o.scenes + b), effect, file));
      if (f) t += uniform(0.1, 0.4);
      folder.push_back({{file.stem().string(), file.stem().string(), "Canon EOS R5", t, 0.0, {}}, file, b, false});
    }
    add_unrelated();
    if (b < o.brackets) {
      const double biases[] = {0.0, -1.0, 1.0};
      for (int f = 0; f < 3; ++f) {
        const fs::path file = set / ("bracket-" + std::to_string(b) + "-" + std::to_string(f) + ".jpg");
        const std::string effect = f == 0 ? "" : std::string("-colorspace RGB -evaluate multiply ") +
                                                     (f == 1 ? "0.5" : "2") + " -colorspace sRGB";
        if (!fs::exists(file)) commands.push_back(derive(master(o.scenes + o.bursts + b), effect, file));
        t += uniform(0.2, 0.4);
        folder.push_back({{file.stem().string(), file.stem().string(), "Canon EOS R5", t, biases[f], {}}, file, b, true});
      }
      add_unrelated();
    }
  }
  if (!run_all(commands, o.jobs)) return 1;

  // The 24-MP preview of the corpus generator, for the cost.
  const fs::path corpus = o.work / "corpus";
  const fs::path big = corpus / ".previews" / "full.jpg";
  if (!fs::exists(big)) {
    const std::string cmd = "python3 " + std::string(LOUPEWISE_SHARED_DIR) + "/tools/make_corpus.py " + corpus.string() +
                            " --count 1 --kinds jpg --raw-mb 0 --preview 6000x4000 > /dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
  }

  // Blur ordering over the pairs with σ ≥ 1.2 and motion.
  int ordered = 0, pairs = 0;
  for (int n = 0; n < o.scenes; ++n) {
    const float sharp = sharpness_of(blurred(n, "sharp"));
    for (const char* name : {"g1.2", "g2", "g3", "motion"}) {
      ++pairs;
      if (sharp > sharpness_of(blurred(n, name))) ++ordered;
    }
  }

  // Grouping.
  for (Labelled& frame : folder) {
    auto analysed = analyse_preview(read_bytes(frame.file));
    if (analysed) frame.candidate.hash = analysed->hash;
  }
  std::vector<GroupCandidate> list;
  for (const Labelled& frame : folder) list.push_back(frame.candidate);
  sort_for_grouping(list);
  const std::vector<PhotoGroup> groups = group_photos(list);
  auto members = [&](int label, bool bracket) {
    std::set<std::string> ids;
    for (const Labelled& f : folder)
      if (f.label == label && f.bracket == bracket) ids.insert(f.candidate.asset_id);
    return ids;
  };
  auto found = [&](const std::set<std::string>& ids, GroupKind kind) {
    for (const PhotoGroup& g : groups)
      if (g.kind == kind && std::set<std::string>(g.asset_ids.begin(), g.asset_ids.end()) == ids) return true;
    return false;
  };
  int bursts_exact = 0, brackets_apart = 0, merged = 0, unrelated_count = 0;
  for (int b = 0; b < o.bursts; ++b) bursts_exact += found(members(b, false), GroupKind::burst);
  const int brackets = std::min(o.brackets, o.bursts);
  for (int b = 0; b < brackets; ++b) brackets_apart += found(members(b, true), GroupKind::bracket);
  std::set<std::string> grouped;
  for (const PhotoGroup& g : groups) grouped.insert(g.asset_ids.begin(), g.asset_ids.end());
  for (const Labelled& f : folder)
    if (f.label < 0) ++unrelated_count, merged += grouped.contains(f.candidate.asset_id);

  // Cost: the whole analysis of the 24-MP preview on this thread, the
  // median of 15 runs (the bytes already in memory, as a worker has them).
  const std::vector<std::uint8_t> bytes = read_bytes(big);
  std::vector<double> costs, measures;
  for (int i = 0; i < 15; ++i) {
    const double t0 = thread_cpu_ms();
    auto analysed = analyse_preview(bytes);
    costs.push_back(thread_cpu_ms() - t0);
    if (!analysed) return 1;
  }
  // The part after the decode, for the record: the decode is most of it.
  const auto picture = decode_eighth(bytes);
  for (int i = 0; i < 15 && picture; ++i) {
    const double t0 = thread_cpu_ms();
    (void)analyse_picture(*picture);
    measures.push_back(thread_cpu_ms() - t0);
  }
  std::sort(costs.begin(), costs.end());
  std::sort(measures.begin(), measures.end());

  std::printf("blur ordering: %.1f %%\n", 100.0 * ordered / std::max(1, pairs));
  std::printf("bursts grouped exactly: %.1f %%\n", 100.0 * bursts_exact / std::max(1, o.bursts));
  std::printf("brackets kept apart: %.1f %%\n", 100.0 * brackets_apart / std::max(1, brackets));
  std::printf("false merges: %.1f %%\n", 100.0 * merged / std::max(1, unrelated_count));
  std::printf("analysis cpu per photo: %.1f ms\n", costs[costs.size() / 2]);
  if (!measures.empty())
    std::fprintf(stderr, "(of which the measures after the 1/8 decode: %.1f ms; %zu bytes of JPEG)\n",
                 measures[measures.size() / 2], bytes.size());
  std::fprintf(stderr, "(%d blur pairs, %d bursts, %d brackets, %d unrelated frames; targets: ≥ 95 %%, ≥ 95 %%, 100 %%, "
               "≤ 1 %%, ≤ 15 ms per 24-MP preview)\n", pairs, o.bursts, brackets, unrelated_count);
  if (!o.keep) fs::remove_all(o.work);
  return 0;
}
