/*
 * Tests an updater against a loopback HTTP server, and directly its manifest parsing, version
 * ordering and file replacement. A manifest passes through check(), which judges its form and
 * version, and then install() fetches the executable it names and replaces a copy of a real
 * program. The signature here is over the executable's bytes, so it can be verified only after the
 * download, and a bad one shows up in install() and not in check(). Server and updater share one
 * Qt event loop, which the fixture spins until a callback has delivered the outcome.
 */
#include "updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>
#include <fstream>
#include <map>
#include <sodium.h>

#include "app/json.h"
#include "executable_swap.h"
#include "qt_test_app.h"
#include "testing/temp_dir.h"

namespace loupewise::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A plain HTTP/1.1 server on the loopback interface that answers GET
// requests from a table of paths.
class LoopbackServer {
 public:
  // The system picks the port, as 0 is asked for, so tests take the address from url().
  LoopbackServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Takes connections until the queue is empty, in case several arrived before the handler
      // ran.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        // The socket is still emitting when this runs, so it is deleted later from the event loop.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  // A second call for the same path replaces the first body, so one server can offer a series of
  // manifests.
  void serve(const QString& path, QByteArray body) { routes_[path] = std::move(body); }
  QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
  // Paths of completed requests in order of arrival, whether or not they were found.
  std::vector<QString> requested;

 private:
  // May be called several times for one request. It gathers the pieces and answers when the blank
  // line after the headers has arrived.
  void answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    // Splitting "GET /loupewise-new HTTP/1.1" at spaces leaves the path at index 1.
    const QString path = QString::fromUtf8(request.split(' ').value(1));
    // Ends the life of `request`, which refers to this entry, so the path has to be taken out
    // first.
    pending_.erase(socket);
    requested.push_back(path);
    const auto route = routes_.find(path);
    const QByteArray status = route == routes_.end() ? "404 Not Found" : "200 OK";
    const QByteArray body = route == routes_.end() ? QByteArray("not here") : route->second;
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    // Closing waits until Qt has written the buffered answer, so a large body still arrives whole.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QString, QByteArray> routes_;
  // Partly received requests by socket; an entry goes away once its headers are complete.
  std::map<QTcpSocket*, QByteArray> pending_;
};

// Holds a newly generated Ed25519 key pair. Two instances have different keys, which gives the
// tests a signer the updater does not know.
struct SigningKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  SigningKey() {
    // Must come before the key is generated. A result of 1 means the library was already set up by
    // an earlier key, which is fine.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key, secret_key);
  }
  QString public_base64() const {
    return QByteArray(reinterpret_cast<const char*>(public_key), sizeof public_key).toBase64();
  }
  // Signs the data as it is and returns the 64 signature bytes in base64, without the data. Null
  // stands for the length, which is fixed.
  QByteArray sign(const QByteArray& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()), secret_key);
    return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
  }
};

// Checks nothing, so a test can combine any version, address and signature. A relative `url` is
// left for the parser to resolve.
QByteArray manifest(const std::string& version, const QString& url, const QByteArray& signature) {
  return QByteArray::fromStdString(
      Json{{"version", version}, {"notes", "Faster culling"}, {"url", url.toStdString()}, {"signature", signature.toStdString()}}
          .dump());
}

QByteArray read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// An updater against a loopback server, replacing a copy of a real
// executable in a temporary folder.
class UpdaterTest : public ::testing::Test {
 protected:
  // original_ records the target before any update, so a test can show that a refusal left it
  // alone.
  void SetUp() override {
    fs::copy_file("/bin/true", target_);
    original_ = read_all(target_);
    // A runnable new version, large enough to arrive in several pieces.
    new_executable_ = "#!/bin/sh\necho updated\nexit 0\n" + QByteArray(600000, '#');
  }

  UpdateSettings settings() const {
    return {server_.url("/latest.json"), key_.public_base64(), QString::fromStdString(target_.string())};
  }

  // Starts the check and spins the event loop until the callback has run. A successful result with
  // an empty optional means that nothing newer is offered, which differs from an error.
  std::expected<std::optional<UpdateManifest>, std::string> check(Updater& updater) {
    std::optional<std::expected<std::optional<UpdateManifest>, std::string>> outcome;
    updater.check([&](auto found) { outcome = std::move(found); });
    EXPECT_TRUE(testing::spin_until([&] { return outcome.has_value(); }));
    // If no callback came, the expectation above has failed and the caller still gets an error it
    // can print.
    return outcome.value_or(std::unexpected("no answer"));
  }

  // Needs an earlier check() on the same Updater that found an update. Progress reports are added
  // to progress_ as they come.
  std::expected<void, std::string> install(Updater& updater) {
    std::optional<std::expected<void, std::string>> outcome;
    updater.download_and_install([&](qint64 downloaded, std::optional<qint64> total) { progress_.emplace_back(downloaded, total); },
                                 [&](auto installed) { outcome = std::move(installed); });
    EXPECT_TRUE(testing::spin_until([&] { return outcome.has_value(); }));
    return outcome.value_or(std::unexpected("no answer"));
  }

  // The folder holds the target and nothing else (no half-written file).
  void expect_only_target_in_folder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::ElementsAre("loupewise"));
  }

  QApplication& app_ = testing::qt_test_app();  // before the server's socket
  // Has to precede target_, which is initialized from this folder's path.
  loupewise::testing::TempDir dir_;
  fs::path target_ = dir_.path() / "loupewise";
  QByteArray original_, new_executable_;
  LoopbackServer server_;
  SigningKey key_;
  std::vector<std::pair<qint64, std::optional<qint64>>> progress_;
};

// One Updater, taking itself for version 0.1.0, checks six manifests in turn, so an earlier result
// must not carry over into a later one.
TEST_F(UpdaterTest, FindsAnUpdateOnlyWhenTheManifestIsNewerThanThisVersion) {
  // 0.0.99 is older than 0.1.0 because the middle number decides before the last one is looked at.
  // 0.1.0-rc.1 is a pre-release of the running version and so comes before it.
  const std::pair<const char*, bool> cases[] = {
      {"0.2.0", true}, {"v0.1.1", true}, {"1.0.0-beta.2", true}, {"0.1.0", false},
      {"0.1.0-rc.1", false}, {"0.0.99", false},
  };
  Updater updater(settings(), "0.1.0");
  for (const auto& [version, newer] : cases) {
    // The executable is not served in this test, and the check must succeed without it.
    server_.serve("/latest.json", manifest(version, "/loupewise-new", key_.sign(new_executable_)));
    auto found = check(updater);
    ASSERT_TRUE(found) << version << ": " << found.error();
    EXPECT_EQ(found->has_value(), newer) << version;
    if (*found) {
      EXPECT_EQ((*found)->version_text, version);
      EXPECT_EQ((*found)->notes, "Faster culling");
      EXPECT_EQ((*found)->url.toString(), server_.url("/loupewise-new")) << "resolved against the manifest";
    }
  }
}

TEST_F(UpdaterTest, InstallsASignedUpdateInPlaceOfTheExecutable) {
  // Uses an absolute address for the executable, while other tests here give a path to be resolved
  // against the manifest.
  server_.serve("/latest.json", manifest("0.2.0", server_.url("/loupewise-new"), key_.sign(new_executable_)));
  server_.serve("/loupewise-new", new_executable_);
  Updater updater(settings(), "0.1.0");
  ASSERT_TRUE(check(updater));
  auto installed = install(updater);
  ASSERT_TRUE(installed) << installed.error();

  EXPECT_EQ(read_all(target_), new_executable_);
  expect_only_target_in_folder();
  ASSERT_FALSE(progress_.empty());
  // The script has 30 bytes and the padding 600000, so the last report has to be 600030 received
  // of 600030.
  EXPECT_EQ(progress_.back(), std::make_pair(qint64(new_executable_.size()), std::optional<qint64>(new_executable_.size())));
  // Shows that the installed file can be executed as well as read. The shell leaves at "exit 0",
  // ahead of the padding.
  QProcess run;
  run.start(QString::fromStdString(target_.string()), {});
  ASSERT_TRUE(run.waitForFinished(10000));
  EXPECT_EQ(run.readAllStandardOutput(), "updated\n");

  // The update is installed: installing again needs a new check.
  auto again = install(updater);
  ASSERT_FALSE(again);
  EXPECT_THAT(again.error(), HasSubstr("check for updates first"));
}

// The manifest is well formed in both cases, so the check succeeds and the refusal must follow the
// download, before the target is replaced.
TEST_F(UpdaterTest, RefusesAnUpdateWhoseSignatureDoesNotMatchAndReplacesNothing) {
  SigningKey stranger;
  QByteArray tampered = new_executable_;
  // Changes the 'e' in "updated" and keeps the length, so the signature alone gives it away.
  tampered[20] = 'X';
  // Each pair holds the bytes served and the signature put in the manifest.
  const std::pair<const char*, std::pair<QByteArray, QByteArray>> cases[] = {
      {"signed by another key", {new_executable_, stranger.sign(new_executable_)}},
      {"changed after signing", {tampered, key_.sign(new_executable_)}},
  };
  for (const auto& [name, served] : cases) {
    server_.serve("/latest.json", manifest("0.2.0", "/loupewise-new", served.second));
    server_.serve("/loupewise-new", served.first);
    Updater updater(settings(), "0.1.0");
    ASSERT_TRUE(check(updater)) << name;
    auto installed = install(updater);
    ASSERT_FALSE(installed) << name;
    EXPECT_THAT(installed.error(), HasSubstr("signature does not match")) << name;
    EXPECT_THAT(installed.error(), HasSubstr("nothing was installed")) << name;
    EXPECT_EQ(read_all(target_), original_) << name;
    expect_only_target_in_folder();
  }
}

TEST_F(UpdaterTest, ReportsServersThatCannotBeReachedOrAnswerWithAnError) {
  // Opens a port and closes it again, to get an address where the connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString unreachable = QString("http://127.0.0.1:%1/latest.json").arg(closed.serverPort());
  closed.close();

  UpdateSettings gone = settings();
  gone.manifest_url = unreachable;
  Updater nowhere(gone, "0.1.0");
  auto refused = check(nowhere);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), HasSubstr("Could not reach the update server for the update manifest"));

  // No route exists yet, so the request for the manifest is answered with 404.
  Updater updater(settings(), "0.1.0");
  auto missing = check(updater);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("The update server answered 404"));

  // A manifest whose executable is not there: nothing replaced.
  server_.serve("/latest.json", manifest("0.2.0", "/not-uploaded", key_.sign(new_executable_)));
  ASSERT_TRUE(check(updater));
  auto installed = install(updater);
  ASSERT_FALSE(installed);
  EXPECT_THAT(installed.error(), HasSubstr("answered 404 Not Found for the update"));
  EXPECT_EQ(read_all(target_), original_);
  expect_only_target_in_folder();
}

// Bad settings are reported through the check's own callback, before any request goes out.
TEST_F(UpdaterTest, SaysSoWhenTheBuildHasNoUpdateSettings) {
  // One placeholder is enough to count as not set up. The eight-character key can hold at most six
  // bytes, well short of 32.
  const std::pair<UpdateSettings, const char*> cases[] = {
      {{"NOT-SET", "NOT-SET", "/x"}, "Updates are not set up in this build"},
      {{server_.url("/latest.json"), "NOT-SET", "/x"}, "Updates are not set up in this build"},
      {{"", key_.public_base64(), "/x"}, "Updates are not set up in this build"},
      {{server_.url("/latest.json"), "c2hvcnQ=", "/x"}, "update signing key is not 32 bytes"},
      {{"file:///etc/latest.json", key_.public_base64(), "/x"}, "not an http or https URL"},
  };
  for (const auto& [settings, why] : cases) {
    Updater updater(settings, "0.1.0");
    auto found = check(updater);
    ASSERT_FALSE(found) << why;
    EXPECT_THAT(found.error(), HasSubstr(why));
  }
  EXPECT_TRUE(server_.requested.empty()) << "nothing was fetched";
}

// Each faulty manifest must be refused with a message that names its particular fault.
TEST(UpdateManifest, NamesWhatIsMissingOrUnusable) {
  const QUrl base("https://updates.example/loupewise/latest.json");
  // Sixty-four arbitrary bytes have the right length for a signature. That is enough here, because
  // parsing does not verify it.
  const std::string signature = QByteArray(64, 's').toBase64().toStdString();
  const std::pair<Json, const char*> cases[] = {
      {Json::array(), "not a JSON object"},
      {Json{{"url", "a"}, {"signature", signature}}, "names no version"},
      {Json{{"version", "latest"}, {"url", "a"}, {"signature", signature}}, "version \"latest\" cannot be read"},
      {Json{{"version", "0.2"}, {"url", "a"}, {"signature", signature}}, "cannot be read"},
      {Json{{"version", "0.2.0"}, {"signature", signature}}, "names no download URL"},
      {Json{{"version", "0.2.0"}, {"url", "ftp://files.example/x"}, {"signature", signature}}, "not an http or https URL"},
      {Json{{"version", "0.2.0"}, {"url", "a"}}, "has no signature"},
      {Json{{"version", "0.2.0"}, {"url", "a"}, {"signature", "bm90IDY0IGJ5dGVz"}}, "signature is not 64 bytes"},
      {Json{{"version", "0.2.0"}, {"url", "a"}, {"signature", signature}, {"notes", 3}}, "notes are not a text"},
  };
  for (const auto& [json, why] : cases) {
    auto parsed = parse_update_manifest(QByteArray::fromStdString(json.dump()), base);
    ASSERT_FALSE(parsed) << json;
    EXPECT_THAT(parsed.error(), HasSubstr(why)) << json;
  }
  // Resolving drops "latest.json" from the base and appends the relative path, so the result stays
  // inside the "loupewise" folder.
  auto relative = parse_update_manifest(
      QByteArray::fromStdString(Json{{"version", "0.2.0"}, {"url", "files/loupewise"}, {"signature", signature}}.dump()),
      base);
  ASSERT_TRUE(relative) << relative.error();
  EXPECT_EQ(relative->url.toString(), "https://updates.example/loupewise/files/loupewise");
  // Notes are optional: leaving them out gives an empty value and no error.
  EXPECT_EQ(relative->notes, std::nullopt);
}

TEST(UpdateVersion, OrdersVersionsAsSemanticVersions) {
  // Steps up one rule at a time: a pre-release is below its release, more parts are above fewer,
  // words are above numbers, and numbers go by value, so beta.11 follows beta.2.
  const char* ascending[] = {"0.0.9",       "0.1.0-alpha", "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta.2",
                             "0.1.0-beta.11", "0.1.0-rc.1",  "0.1.0",         "0.1.1",            "0.10.0",
                             "1.0.0"};
  // The eleven entries give ten neighbouring pairs, each compared in both directions.
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto older = parse_version(ascending[i]), newer = parse_version(ascending[i + 1]);
    ASSERT_TRUE(older && newer) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(compare_versions(*older, *newer), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare_versions(*newer, *older), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // The "v" prefix and the build part are accepted but do not count in the comparison.
  EXPECT_EQ(compare_versions(*parse_version("v1.2.3+build.7"), *parse_version("1.2.3")), 0);
  // Exactly three numbers without leading zeros are required, and a pre-release may have no empty
  // part, as in "1.2.3-" or "a..b".
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.-2.3"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(ExecutableSwap, LeavesTheTargetAndNoTemporaryFileWhenItCannotReplace) {
  loupewise::testing::TempDir dir;
  const fs::path target = dir.path() / "loupewise";
  fs::create_directory(target);  // a folder cannot be renamed over
  // The new bytes cannot take the folder's place, so the call has to report an error and clean up
  // after itself.
  auto replaced = replace_file_atomically(target.string(), "new");
  ASSERT_FALSE(replaced);
  EXPECT_THAT(replaced.error(), HasSubstr("Cannot put the new file in place of"));
  EXPECT_TRUE(fs::is_directory(target));
  // The one entry left is the target folder, so no temporary file remains beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace loupewise::shell
