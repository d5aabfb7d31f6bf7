// Measures the round trip of a large command answer through the bridge: the
// page (served from app:// with the app's connection policy) invokes a
// command whose answer is a window of N photo assets and parses the answer.
// Large answers normally come back through ipc:// (read once with
// XMLHttpRequest); for comparison the same answer is also sent through the
// web channel itself. Prints the median of each over several rounds.
//
//   cmake --build --preset release --target loupewise-bench-bridge
//   QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu xvfb-run -a \
//     build/release/shell/loupewise-bench-bridge [assets] [rounds]
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/logging.h"
#include "app/records.h"
#include "assembly/startup.h"
#include "web/bridge.h"
#include "services/folder_picker.h"
#include "gui_thread.h"
#include "main_window.h"
#include "qt_host.h"
#include "web/url_schemes.h"

namespace {

using namespace loupewise;
using namespace loupewise::shell;

// The text has the 8-4-4-4-12 shape of a UUID, 36 characters and a terminator, so it fits the 40
// bytes. The id depends on i alone, which makes runs comparable: i = 1 gives
// 5eed0001-1c2d-4e5f-8a9b-000000001eef, as 7919 is 1eef in hexadecimal.
std::string new_bench_id(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "%08x-1c2d-4e5f-8a9b-%012x", 0x5eed0000u + unsigned(i), unsigned(i) * 7919u);
  return id;
}

// Each record goes through to_json, so the answer has the fields and text lengths of real assets.
// A count of zero or less gives an empty array.
Json asset_window(int count) {
  Json assets = Json::array();
  for (int i = 0; i < count; ++i) {
    PhotoAsset asset;
    asset.id = new_bench_id(i);
    asset.folder_id = "7d0c2a9e-4b1f-4e8a-9c3d-2f6b5a1e0d94";
    asset.file_name = "IMG_" + std::to_string(10000 + i) + ".CR3";
    asset.absolute_path = "/home/photographer/Pictures/2026-03-01 Wedding/" + asset.file_name;
    asset.normalized_path = asset.absolute_path;
    asset.extension = "cr3";
    asset.media_type = MediaType::Raw;
    asset.file_size = 28'000'000 + i;
    asset.modified_at = "2026-03-01T09:05:07";
    asset.capture_time = "2026-03-01T09:05:07";
    asset.width = 6000;
    asset.height = 4000;
    asset.orientation = 1;
    asset.preview_status = PreviewStatus::Ready;
    asset.preview_cache_path = "/home/photographer/.local/share/com.loupewise.app/loupewise/cache/previews/" +
                               asset.id + ".jpg";
    assets.push_back(to_json(asset));
  }
  return assets;
}

// The page does what frontend/src/bridge does, in plain script.
constexpr char kPage[] = R"(<!doctype html><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self' 'unsafe-inline'; connect-src 'self' ipc:">
<script>
let bridge = null, nextId = 1, pending = new Map();
window.results = null;
function readUrl(url) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.onload = () => resolve(request.responseText);
    request.onerror = () => reject(new Error('cannot read ' + url));
    request.send();
  });
}
const ready = new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (channel) => {
  bridge = channel.objects.bridge;
  bridge.answered.connect((id, ok, text) => { const p = pending.get(id); pending.delete(id); p(text); });
  bridge.answerStored.connect((id, ok, url) => { const p = pending.get(id); pending.delete(id); readUrl(url).then(p); });
  resolve();
}));
function call(args) {
  return new Promise((resolve) => { const id = nextId++; pending.set(id, resolve); bridge.invoke(id, 'get_assets_window', JSON.stringify(args)); });
}
async function run(rounds) {
  await ready;
  const total = [], parse = [];
  let size = 0, count = 0;
  for (let i = 0; i < rounds; ++i) {
    const t0 = performance.now();
    const text = await call({ folderId: 'f', filter: 'all', offset: 0, limit: 100000 });
    const t1 = performance.now();
    const value = JSON.parse(text);
    const t2 = performance.now();
    total.push(t2 - t0); parse.push(t2 - t1); size = text.length; count = value.length;
  }
  window.results = { total, parse, size, count };
}
</script>)";

// Serves the bench page as app://localhost/.
class BenchPage : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* page = new QBuffer(job);
    page->setData(kPage);
    page->open(QIODevice::ReadOnly);
    job->reply("text/html; charset=utf-8", page);
  }
};

// Sorts its own copy. With an even number of values it takes the upper of the middle two: 20
// rounds give index 10, the 11th smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

// Runs `rounds` round trips in the page; calls `report` with the results.
void measure(QWebEnginePage& page, int rounds, std::function<void(const QJsonObject&)> report) {
  // run is asynchronous, so this returns before the rounds are done and the outcome has to be
  // polled from window.results. Clearing it first keeps a second measurement from picking up the
  // results of the one before.
  page.runJavaScript(QString("window.results = null; run(%1)").arg(rounds));
  QPointer<QTimer> poll = new QTimer(&page);
  QObject::connect(poll, &QTimer::timeout, [&page, poll, report] {
    page.runJavaScript("JSON.stringify(window.results)", [poll, report](const QVariant& value) {
      // While the rounds still run, the text is "null", which parses to an empty object, and the
      // timer goes on.
      const QJsonObject results = QJsonDocument::fromJson(value.toString().toUtf8()).object();
      // Scripts answer asynchronously, so a second poll may be under way when the first brings the
      // results. It finds the timer stopped or gone, and report is called only once.
      if (results.isEmpty() || !poll || !poll->isActive()) return;
      poll->stop();
      poll->deleteLater();
      report(results);
    });
  });
  // The interval delays only the moment the end is noticed; the times themselves are taken in the
  // page.
  poll->start(200);
}

// A missing key gives an empty list, for which median returns 0.
std::vector<double> list(const QJsonObject& results, const char* key) {
  std::vector<double> out;
  for (const auto& v : results.value(key).toArray()) out.push_back(v.toDouble());
  return out;
}

int main(int argc, char** argv) {
  // Qt WebEngine wants custom schemes registered before the application object exists, so this
  // call stays first.
  register_url_schemes();
  QApplication app(argc, argv);
  // atoi turns text that is not a number into 0: no assets here, or no rounds below, in which case
  // the medians print as 0.
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;

  // Locals are destroyed in reverse order, so the directory is removed only after the host and the
  // core that use it are gone.
  QTemporaryDir data_dir;
  QThreadPool pool;
  GuiThread gui;
  Bridge bridge(pool);
  FolderPicker picker(gui, {});
  QtHost host(data_dir.path().toStdString(), bridge, picker, gui);
  log::init(nullptr);
  auto core = start_core(host);
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  // Built once, ahead of the rounds, so that making the records is not part of the measured times.
  // The handler ignores its arguments: the page's limit of 100000 does not shorten a longer
  // window.
  const Json answer = asset_window(count);
  core->dispatcher->bind("get_assets_window", [&](const Json&, CommandContext&) { return Outcome::success(answer); });
  bridge.serve(*core->dispatcher);

  // The encoding the bridge does, timed apart from the transport.
  std::vector<double> encode_ms;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    auto text = QByteArray::fromStdString(json_text(answer));
    // Nanoseconds to milliseconds: 2,500,000 ns is stored as 2.5.
    encode_ms.push_back(timer.nsecsElapsed() / 1e6);
  }

  // Declared before the page, because a profile must outlive its pages. It also owns both scheme
  // handlers, and being declared after the bridge it takes them down before the bridge whose
  // answers one of them serves.
  QWebEngineProfile profile;
  profile.installUrlSchemeHandler("app", new BenchPage(&profile));
  profile.installUrlSchemeHandler("ipc", new AnswerSchemeHandler(bridge.answers(), &profile));
  QWebEnginePage page(&profile);
  // Done before the page is loaded, since its script asks the channel for the bridge object as
  // soon as it runs.
  publish_bridge(page, bridge);

  // The rest is a difference of medians, not a median of differences: with 120 ms in total, 30 ms
  // of parsing and 40 ms of encoding it prints 50 ms.
  auto print = [&](const char* road, const QJsonObject& results) {
    const double total = median(list(results, "total")), parse = median(list(results, "parse"));
    std::printf("%s: median round trip %.1f ms (JSON encoding in the core %.1f ms, JSON.parse in the page %.1f ms,"
                " the rest %.1f ms)\n",
                road, total, median(encode_ms), parse, total - parse - median(encode_ms));
  };
  // The two measurements are nested, not started side by side: they share window.results and the
  // bridge's answer limit. The callbacks refer to locals of main, which stay alive while exec
  // runs.
  QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) {
    measure(page, rounds, [&](const QJsonObject& stored) {
      std::printf("assets: %d, answer: %.1f MB of JSON, rounds: %d\n", stored.value("count").toInt(),
                  stored.value("size").toDouble() / 1e6, rounds);
      print("through ipc:// (the app's road)", stored);
      // The largest std::size_t, a length no answer exceeds, so from here on answers come as text
      // in the answered signal. It must follow the first measurement, which is about stored
      // answers.
      bridge.set_inline_answer_limit(std::size_t(-1));
      measure(page, rounds, [&](const QJsonObject& inline_results) {
        print("through the web channel        ", inline_results);
        QCoreApplication::quit();
      });
    });
  });
  page.load(QUrl("app://localhost/"));
  return app.exec();
}
