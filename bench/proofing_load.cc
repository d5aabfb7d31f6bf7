// Load on the proofing service over loopback: N clients browse and pick in a
// 500-photo project (photo list, media, pick or unpick) while one desktop
// uploads, for a bounded time. Prints requests per second, p50/p95/p99
// latency per kind of request, the errors and the process's memory.
//
//   proofing_load [--clients 50] [--seconds 20] [--photos 500] [--pause-ms 100] [--threads 16]
//                 [--no-keep-alive] [--slow-heads N] [--slow-bodies N] [--attack]
//                 [--database postgresql://…|postgresql://auto] [--photos-in data-dir|database]
//                 [--instances N] [--list-only]
// --list-only: the clients only read the photo list (the busiest endpoint),
// with no media or picks, so the figure is the list's own capacity.
// --database keeps the records in PostgreSQL (`auto` starts a temporary
// cluster on loopback, with PostgreSQL's durable defaults); --instances N
// runs N services on the same stores, each with its own connection pool,
// and spreads the clients over them as a load balancer would. Each client
// comes from its own forwarded address (the services trust
// X-Forwarded-For), so the per-address limits hold per client.
// The figures end in one line each, `name: value unit`.
// Each client waits --pause-ms (varied by half either way) after each of its
// requests, as a person flipping quickly through photos would; --pause-ms 0
// sends back to back and measures a saturated service.
// --slow-heads N keeps N sockets open that send one header line every 5 s,
// --slow-bodies N keeps N that send a head and then one body byte every 5 s
// (each reconnects when the service ends it); --attack is 1000 of each.
#include <httplib.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/ids.h"
#include "app/logging.h"
#include "cli/data_dir.h"
#include "http/server.h"
#include "service/accounts.h"
#include "tests/jpeg_test_support.h"
#include "tests/pg_cluster.h"
#include "tests/raw_http_test_support.h"

namespace {

using namespace loupewise::proofing;
using nlohmann::json;
using Steady = std::chrono::steady_clock;

struct Options {
  int clients = 50;
  int seconds = 20;
  int photos = 500;
  int threads = loupewise::proofing::http::ServerOptions{}.threads;
  int pause_ms = 100;
  bool keep_alive = true;
  int slow_heads = 0;
  int slow_bodies = 0;
  std::string database;  // empty: SQLite
  bool photos_in_database = false;
  int instances = 1;
  bool list_only = false;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    auto text = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (arg == "--clients") o.clients = std::max(1, next());
    else if (arg == "--seconds") o.seconds = std::max(1, next());
    else if (arg == "--photos") o.photos = std::max(1, next());
    else if (arg == "--threads") o.threads = std::max(2, next());
    else if (arg == "--pause-ms") o.pause_ms = std::max(0, next());
    else if (arg == "--no-keep-alive") o.keep_alive = false;
    else if (arg == "--slow-heads") o.slow_heads = std::max(0, next());
    else if (arg == "--slow-bodies") o.slow_bodies = std::max(0, next());
    else if (arg == "--attack") o.slow_heads = o.slow_bodies = 1000;
    else if (arg == "--database") o.database = text();
    else if (arg == "--photos-in") o.photos_in_database = text() == "database";
    else if (arg == "--instances") o.instances = std::max(1, next());
    else if (arg == "--list-only") o.list_only = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      std::exit(2);
    }
  }
  return o;
}

// Latencies in microseconds by kind of request, and errors.
class Tally {
 public:
  void add(const std::string& kind, Steady::duration took, bool ok, int status = 0) {
    std::lock_guard lock(mutex_);
    if (!ok) ++statuses_[status];
    samples_[kind].push_back(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    if (!ok) ++errors_[kind];
  }
  void print(double seconds) {
    std::lock_guard lock(mutex_);
    std::size_t errors = 0;
    std::vector<long long> all;
    std::printf("%-10s %9s %9s %9s %9s %9s %7s\n", "kind", "requests", "req/s", "p50 ms", "p95 ms", "p99 ms",
                "errors");
    for (auto& [kind, list] : samples_) {
      std::sort(list.begin(), list.end());
      print_row(kind, list, seconds, errors_[kind]);
      all.insert(all.end(), list.begin(), list.end());
      errors += errors_[kind];
    }
    std::sort(all.begin(), all.end());
    print_row("all", all, seconds, errors);
    auto list = samples_.find("list");
    std::printf("list requests per second: %.0f\n", list == samples_.end() ? 0.0 : list->second.size() / seconds);
    if (list != samples_.end() && !list->second.empty()) std::printf("list p99: %.1f ms\n", at(list->second, 0.99));
    if (!all.empty()) std::printf("p99: %.1f ms\n", at(all, 0.99));
    std::printf("errors: %zu\n", errors);
    for (auto [status, count] : statuses_) std::printf("  answered %d (0: no answer): %zu\n", status, count);
  }

 private:
  // The q quantile of sorted microseconds, in milliseconds.
  static double at(const std::vector<long long>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))] / 1000.0;
  }
  static void print_row(const std::string& kind, const std::vector<long long>& sorted, double seconds,
                        std::size_t errors) {
    if (sorted.empty()) return;
    std::printf("%-10s %9zu %9.0f %9.1f %9.1f %9.1f %7zu\n", kind.c_str(), sorted.size(), sorted.size() / seconds,
                at(sorted, 0.50), at(sorted, 0.95), at(sorted, 0.99), errors);
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<long long>> samples_;
  std::map<std::string, std::size_t> errors_;
  std::map<int, std::size_t> statuses_;
};

template <class Send>
bool timed(Tally& tally, const std::string& kind, Send send, std::string* body = nullptr) {
  auto start = Steady::now();
  auto answer = send();
  bool ok = answer && (answer->status / 100 == 2 || answer->status == 304);
  tally.add(kind, Steady::now() - start, ok, answer ? answer->status : 0);
  if (ok && body) *body = answer->body;
  return ok;
}

// Sockets that send a request too slowly to finish it: slow heads send one
// header line, slow bodies one byte of a declared 100 KB body, each every
// 5 s; one the service ends is opened again at once. Fifty sockets share a
// loopback source address, as if from one machine.
class SlowAttack {
 public:
  SlowAttack(int port, int heads, int bodies) : port_(port) {
    for (int i = 0; i < heads + bodies; ++i) sockets_.push_back({-1, i < heads});
    for (std::size_t i = 0; i < sockets_.size(); ++i) open(i);
    thread_ = std::thread([this] { drip(); });
  }
  ~SlowAttack() {
    running_ = false;
    thread_.join();
    for (auto& s : sockets_) ::close(s.fd);
  }
  int reopened() const { return reopened_; }
  int failed_connects() const { return failed_; }

 private:
  struct Socket {
    int fd;
    bool head_only;
  };

  void open(std::size_t i) {
    auto& s = sockets_[i];
    if (s.fd >= 0) ::close(s.fd);
    s.fd = testing::connect_from(port_, "127.0.3." + std::to_string(1 + i / 50));
    if (s.fd < 0) {
      ++failed_;
      return;
    }
    std::string head = s.head_only ? "GET /api/desktop/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   : "POST /api/desktop/session HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
    testing::send_all(s.fd, head);
  }

  void drip() {
    for (int round = 0; running_; ++round) {
      std::vector<pollfd> ended;
      for (auto& s : sockets_) ended.push_back({s.fd, POLLIN, 0});
      ::poll(ended.data(), ended.size(), 0);
      for (std::size_t i = 0; i < sockets_.size(); ++i) {
        if (sockets_[i].fd < 0 || (ended[i].revents & (POLLIN | POLLHUP | POLLERR))) {
          open(i);
          ++reopened_;
          continue;
        }
        testing::send_all(sockets_[i].fd, sockets_[i].head_only ? "X-Wait-" + std::to_string(round) + ": 1\r\n" : " ");
      }
      for (int tick = 0; tick < 50 && running_; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  int port_;
  std::vector<Socket> sockets_;
  std::atomic<bool> running_ = true;
  std::atomic<int> reopened_ = 0;
  std::atomic<int> failed_ = 0;
  std::thread thread_;
};

// The process's resident memory now and at its peak, in MB.
std::pair<double, double> resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  double now = 0, peak = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) now = std::stod(line.substr(6)) / 1024;
    if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) / 1024;
  }
  return {now, peak};
}

httplib::Client client_of(int port, bool keep_alive) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(keep_alive);
  // Without this, Nagle's algorithm could hold back small writes and show up as latency that isn't
  // the service's.
  client.set_tcp_nodelay(true);
  // A stalled answer becomes an error after 30 seconds without data, so it can't hold up the final
  // join for good.
  client.set_read_timeout(30, 0);
  return client;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(argc, argv);
  // The attack's sockets and the service's ends of them share this process.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  loupewise::log::init(nullptr);  // request lines would only slow the run
  crypto_init();
  auto dir = std::filesystem::temp_directory_path() / ("loupewise-proofing-bench-" + loupewise::new_uuid_v4());
  StoreOptions store_options;
  store_options.database = options.database;
  store_options.photos_in_database = options.photos_in_database;
  store_options.connections = options.threads + 1;
  if (options.database == "postgresql://auto") {
    std::string why;
    auto* cluster = testing::PgCluster::shared(&why, {.durable = true, .max_connections = 100 + 20 * options.instances * options.threads});
    if (!cluster) return std::fprintf(stderr, "no PostgreSQL cluster: %s\n", why.c_str()), 1;
    store_options.database = cluster->new_database();
  }
  if (store_options.database.empty() && options.instances > 1)
    return std::fprintf(stderr, "--instances above 1 needs --database\n"), 1;
  // One service per instance, each with its own stores (and pool), as separate processes would have.
  struct Instance {
    Stores stores;
    std::unique_ptr<Service> service;
    std::unique_ptr<http::ProofingServer> server;
    int port = 0;
    std::thread serving;
  };
  std::vector<Instance> instances(static_cast<std::size_t>(options.instances));
  for (auto& instance : instances) {
    auto stores = open_stores(dir, store_options);
    if (!stores) return std::fprintf(stderr, "%s\n", stores.error().c_str()), 1;
    instance.stores = std::move(*stores);
    instance.service = std::make_unique<Service>(*instance.stores.records, *instance.stores.blobs, Settings{});
    http::ServerOptions server_options;
    server_options.port = 0;
    server_options.threads = options.threads;
    server_options.trust_forwarded_for = true;
    instance.server = std::make_unique<http::ProofingServer>(*instance.service, server_options);
    instance.port = instance.server->bind().value_or(0);
    instance.serving = std::thread([&instance] { instance.server->run(); });
  }
  Service& service = *instances[0].service;
  const int port = instances[0].port;

  // The photographer signs in and publishes the project.
  add_user(service, "bench@example.com", "bench password");
  auto desktop = client_of(port, true);
  auto session = desktop.Post("/api/desktop/session",
                              json{{"email", "bench@example.com"}, {"password", "bench password"}}.dump(),
                              "application/json");
  std::string token = json::parse(session->body)["accessToken"];
  httplib::Headers auth{{"Authorization", "Bearer " + token}};
  auto created = desktop.Post("/api/desktop/projects", auth,
                              json{{"name", "Bench"}, {"selectionLimit", options.photos}}.dump(), "application/json");
  auto project = json::parse(created->body)["project"];
  std::string project_path = "/api/desktop/projects/" + project["id"].get<std::string>();
  std::vector<std::string> previews;
  for (int i = 0; i < 20; ++i) previews.push_back(testing::make_jpeg(1024, 683, i, 2));
  auto setup_start = Steady::now();
  for (int i = 0; i < options.photos; ++i) {
    httplib::MultipartFormDataItems items = {
        {"file", previews[i % previews.size()], "p.jpg", "image/jpeg"},
        {"originalFileName", "DSC_" + std::to_string(10000 + i) + ".jpg", "", ""}};
    auto up = desktop.Post(project_path + "/photos", auth, items);
    if (!up || up->status != 201) return std::fprintf(stderr, "setup upload failed\n"), 1;
  }
  const double setup_seconds = std::chrono::duration<double>(Steady::now() - setup_start).count();
  std::printf("setup: %d photos of about %zu KB uploaded in %.1f s (%s records, photos in %s, %d instance%s)\n",
              options.photos, previews[0].size() / 1024, setup_seconds,
              store_options.database.empty() ? "SQLite" : "PostgreSQL",
              store_options.photos_in_database ? "the database" : "the data folder", options.instances,
              options.instances > 1 ? "s" : "");
  std::string code = json::parse(desktop.Post(project_path + "/access-code", auth, "", "application/json")->body)["code"];
  std::string slug = project["slug"];

  std::unique_ptr<SlowAttack> attack;
  if (options.slow_heads + options.slow_bodies > 0) {
    attack = std::make_unique<SlowAttack>(port, options.slow_heads, options.slow_bodies);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  Tally tally;
  std::atomic<bool> running = true;
  std::vector<std::thread> threads;
  for (int c = 0; c < options.clients; ++c) {
    threads.emplace_back([&, c] {
      std::mt19937 pick_random(static_cast<unsigned>(c));
      auto pause = [&] {
        if (options.pause_ms > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(options.pause_ms / 2 + pick_random() % (options.pause_ms + 1)));
      };
      const int client_port = instances[static_cast<std::size_t>(c) % instances.size()].port;
      auto client = client_of(client_port, options.keep_alive);
      const std::string origin = "http://127.0.0.1:" + std::to_string(client_port);
      const std::string address = "10." + std::to_string(c / 65536 % 256) + "." + std::to_string(c / 256 % 256) + "." +
                                  std::to_string(c % 256);
      httplib::Headers headers{{"Origin", origin}, {"X-Forwarded-For", address}};
      auto unlocked = client.Post("/api/client/projects/" + slug + "/unlock", headers,
                                  json{{"code", code}}.dump(), "application/json");
      if (!unlocked || unlocked->status != 200) {
        std::fprintf(stderr, "unlock failed: %s\n",
                     unlocked ? std::to_string(unlocked->status).c_str() : httplib::to_string(unlocked.error()).c_str());
        return tally.add("unlock", {}, false);
      }
      auto cookie = unlocked->get_header_value("Set-Cookie");
      headers.emplace("Cookie", cookie.substr(0, cookie.find(';')));
      std::string base = "/api/client/projects/" + slug;
      // The page reads the listing once; later listings are only fetched, so
      // this process spends its time on requests rather than on parsing.
      std::string listing;
      if (!timed(tally, "list", [&] { return client.Get(base, headers); }, &listing)) return;
      auto photos = json::parse(listing)["photos"];
      while (running) {
        pause();
        if (!timed(tally, "list", [&] { return client.Get(base, headers); })) continue;
        if (options.list_only) continue;
        // A client looks at a few photos, then picks or unpicks one.
        for (int k = 0; k < 4 && running; ++k) {
          const auto& photo = photos[pick_random() % photos.size()];
          pause();
          timed(tally, "media", [&] { return client.Get(photo["previewUrl"].get<std::string>(), headers); });
        }
        auto photo_id = photos[pick_random() % photos.size()]["id"].get<std::string>();
        const char* method = pick_random() % 2 ? "PUT" : "DELETE";
        pause();
        timed(tally, "pick", [&] {
          return method[0] == 'P' ? client.Put(base + "/picks/" + photo_id, headers, "", "application/json")
                                  : client.Delete(base + "/picks/" + photo_id, headers);
        });
      }
    });
  }
  threads.emplace_back([&] {
    auto uploader = client_of(port, true);
    for (int i = 0; running; ++i) {
      httplib::MultipartFormDataItems items = {{"file", previews[i % previews.size()], "p.jpg", "image/jpeg"},
                                               {"originalFileName", "NEW_" + std::to_string(i) + ".jpg", "", ""}};
      timed(tally, "upload", [&] { return uploader.Post(project_path + "/photos", auth, items); });
      if (i % 10 == 0) timed(tally, "selection", [&] { return uploader.Get(project_path + "/selection", auth); });
    }
  });

  auto start = Steady::now();
  std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
  running = false;
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
  std::printf("%d clients pausing about %d ms between requests and 1 desktop uploading without pause, for %.1f s "
              "(%s, %d workers):\n",
              options.clients, options.pause_ms, elapsed, options.keep_alive ? "keep-alive" : "a connection per request",
              options.threads);
  tally.print(elapsed);
  std::printf("upload photos per second: %.1f\n", options.photos / setup_seconds);
  if (attack)
    std::printf("meanwhile %d slow-head and %d slow-body sockets held open (%d ended by the service and opened "
                "again, %d connects refused)\n",
                options.slow_heads, options.slow_bodies, attack->reopened(), attack->failed_connects());
  auto [rss, peak] = resident_mb();
  std::printf("resident memory: %.0f MB now, %.0f MB at the peak (service and clients in one process)\n", rss, peak);
  attack.reset();
  for (auto& instance : instances) {
    instance.server->stop();
    instance.serving.join();
  }
  instances.clear();
  std::filesystem::remove_all(dir);
  return 0;
}
