/*
 * Tests the updater end to end over loopback HTTP, then the helpers it relies on: package
 * ownership, URL rules, manifest parsing, version ordering and file replacement. In the fixture
 * tests a manifest travels from LoopbackServer through check(), and the executable it names
 * through install() onto a copy of a real program in a temporary folder. The signature covers the
 * version and the executable's hash, so a wrong one is refused at the check, and the downloaded
 * bytes are later held to that hash. Server and updater share one Qt event loop, so a test must
 * spin it before anything is answered.
 */
#include "updater/updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>
#include <fstream>
#include <map>
#include <sodium.h>

#include "app/json.h"
#include "updater/executable_swap.h"
#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A plain HTTP/1.1 server on the loopback interface that answers GET
// requests from a table of paths.
class LoopbackServer {
 public:
  // Port 0 lets the system choose a free port, so the address is known only once the server exists
  // and tests must ask url() for it.
  LoopbackServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Connections that arrived together are drained in one go, until the queue returns null.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The socket is also the context object, so the handler goes away with it. A request may
        // come in several pieces and call answer() several times.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        // Deletion is deferred because the socket is still emitting its signal at this point.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  // Serving a path again replaces its body, which is how a test changes the manifest between
  // checks.
  void serve(const QString& path, QByteArray body) { routes_[path] = std::move(body); }
  // Answers `path` with its first `head` bytes only, until release().
  void hold_after(const QString& path, qsizetype head) { held_after_[path] = head; }
  // Sends what answer() kept back and closes those connections, which lets the waiting downloads
  // finish.
  void release() {
    for (auto& [socket, rest] : held_) {
      socket->write(rest);
      socket->disconnectFromHost();
    }
    // The sockets delete themselves after disconnecting, so their pointers must not stay here for
    // a second release().
    held_.clear();
  }
  // Nothing is inserted between port and path, so `path` has to begin with a slash.
  QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
  // Paths in the order their requests were completed, including those answered with 404. Tests
  // read it to prove that something was not fetched.
  std::vector<QString> requested;

 private:
  // Collects a request until the blank line that ends its headers, then answers it once. A GET
  // carries no body, so nothing after that line is waited for.
  void answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    // The path is the second word of the request line: "GET /latest.json HTTP/1.1" gives
    // "/latest.json".
    const QString path = QString::fromUtf8(request.split(' ').value(1));
    // `request` refers to this map entry, so it must not be used after the erase; the path was
    // copied out first.
    pending_.erase(socket);
    requested.push_back(path);
    const auto route = routes_.find(path);
    const QByteArray status = route == routes_.end() ? "404 Not Found" : "200 OK";
    const QByteArray body = route == routes_.end() ? QByteArray("not here") : route->second;
    // The length is that of the whole body even when part of it will be held back, so the client
    // knows that more is to come.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n");
    // A hold has an effect only on a path that is also served; a 404 goes out whole.
    if (const auto held = held_after_.find(path); held != held_after_.end() && route != routes_.end()) {
      // Splitting needs a head no longer than the body. The connection stays open, with the rest
      // stored for release().
      socket->write(body.first(held->second));
      held_[socket] = body.sliced(held->second);
      return;
    }
    socket->write(body);
    // Qt writes out the buffered bytes before it closes, so the body is not cut off.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QString, QByteArray> routes_;
  // Request bytes received so far, for sockets whose headers are not complete yet.
  std::map<QTcpSocket*, QByteArray> pending_;
  std::map<QString, qsizetype> held_after_;
  // The unsent remainder of each held answer, by the socket that waits for it.
  std::map<QTcpSocket*, QByteArray> held_;
};

// An Ed25519 key pair generated afresh for each instance, so a second instance serves as a foreign
// key whose signatures the updater must refuse.
struct SigningKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  SigningKey() {
    // sodium_init() returns 0 the first time and 1 when the library is already set up, as happens
    // with a second key in the same process. Only a negative result is a failure.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key, secret_key);
  }
  // The 32 raw bytes become 44 base64 characters, the form in which the settings carry the key.
  QString public_base64() const {
    return QByteArray(reinterpret_cast<const char*>(public_key), sizeof public_key).toBase64();
  }
  // The signature of an update manifest naming `version` and the SHA-256
  // of `executable`, over the bytes a release engineer signs.
  QByteArray sign_update(const std::string& version, const QByteArray& executable) const {
    // The signed text is three lines, each ended by a newline: a fixed heading, the version and
    // the hash. The version goes in exactly as written, so "v0.1.1" and "0.1.1" have different
    // signatures.
    return sign("loupewise-update\n" + QByteArray::fromStdString(version) + "\n" + sha256_hex(executable) + "\n");
  }
  static QByteArray sha256_hex(const QByteArray& bytes) {
    // toHex() writes lowercase digits, the only kind the manifest parser accepts.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  }
  // Makes a detached signature, that is the 64 signature bytes without the data. Their number is
  // fixed, so no length is asked for and null is passed.
  QByteArray sign(const QByteArray& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()), secret_key);
    return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
  }
};

// Puts the fields together without checking that they agree, so a test can pair one version with
// the signature of another. `url` may be relative to the manifest's own address.
QByteArray manifest(const std::string& version, const QString& url, const QByteArray& sha256, const QByteArray& signature,
                    const std::string& notes = "Faster culling") {
  return QByteArray::fromStdString(Json{{"version", version},
                                        {"notes", notes},
                                        {"url", url.toStdString()},
                                        {"sha256", sha256.toStdString()},
                                        {"signature", signature.toStdString()}}
                                       .dump());
}

// Binary mode keeps the bytes as they are on disk, which the comparisons with the served
// executable need.
QByteArray read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// An updater against a loopback server, replacing a copy of a real
// executable in a temporary folder.
class UpdaterTest : public ::testing::Test {
 protected:
  // Keeps the target's first contents in original_, against which the tests check that a refused
  // update changed nothing.
  void SetUp() override {
    fs::copy_file("/bin/true", target_);
    original_ = read_all(target_);
    // A runnable new version, large enough to arrive in several pieces.
    new_executable_ = "#!/bin/sh\necho updated\nexit 0\n" + QByteArray(600000, '#');
  }

  UpdateSettings settings() const {
    return {server_.url("/latest.json"), key_.public_base64(), QString::fromStdString(target_.string())};
  }

  // Turns the asynchronous check into a plain call by spinning the event loop until the callback
  // has stored an outcome. The result has three forms: an error text, success with an empty
  // optional when there is nothing newer, or success with the manifest to install.
  std::expected<std::optional<UpdateManifest>, std::string> check(Updater& updater) {
    std::optional<std::expected<std::optional<UpdateManifest>, std::string>> outcome;
    updater.check([&](auto found) { outcome = std::move(found); });
    EXPECT_TRUE(testing::spin_until([&] { return outcome.has_value(); }));
    // Without a callback the wait above has already failed the test, and the caller gets an
    // ordinary error in place of an empty optional.
    return outcome.value_or(std::unexpected("no answer"));
  }

  // Works like check(), and appends the progress reports to progress_. The same Updater must have
  // found an update beforehand, otherwise the result is an error asking for a check.
  std::expected<void, std::string> install(Updater& updater) {
    std::optional<std::expected<void, std::string>> outcome;
    updater.download_and_install([&](qint64 downloaded, std::optional<qint64> total) { progress_.emplace_back(downloaded, total); },
                                 [&](auto installed) { outcome = std::move(installed); });
    EXPECT_TRUE(testing::spin_until([&] { return outcome.has_value(); }));
    return outcome.value_or(std::unexpected("no answer"));
  }

  // Serves a manifest for `version` signed by this build's key and naming
  // `executable` by its hash, and `served` as the executable.
  void publish(const std::string& version, const QByteArray& executable, const QByteArray& served) {
    // Hash and signature both come from `executable`, so passing a different `served` gives a
    // valid manifest with a download that does not fit it.
    server_.serve("/latest.json", manifest(version, "/loupewise-new", SigningKey::sha256_hex(executable),
                                           key_.sign_update(version, executable)));
    server_.serve("/loupewise-new", served);
  }

  // The names in the target's folder.
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    return names;
  }

  // The folder holds the target and nothing else (no half-written file).
  void expect_only_target_in_folder() { EXPECT_THAT(folder_names(), ::testing::ElementsAre("loupewise")); }

  QApplication& app_ = testing::qt_test_app();  // before the server's socket
  // Declared before target_, whose initializer needs the folder's path; members are built in the
  // order of declaration.
  loupewise::testing::TempDir dir_;
  fs::path target_ = dir_.path() / "loupewise";
  QByteArray original_, new_executable_;
  LoopbackServer server_;
  SigningKey key_;
  // Bytes received so far and the total where it is known, in the order reported.
  std::vector<std::pair<qint64, std::optional<qint64>>> progress_;
};

// Shows each manifest to a fresh Updater that takes itself for version 0.1.0. Whether the manifest
// is refused with an error or just not newer, a following install must find nothing to do.
TEST_F(UpdaterTest, OffersOnlyASignedManifestNewerThanThisVersion) {
  SigningKey stranger;
  const QByteArray hash = SigningKey::sha256_hex(new_executable_);
  const QByteArray other_hash = SigningKey::sha256_hex("an older build");
  const QString url = "/loupewise-new";
  // A manifest exactly at the size limit is read; one byte more is not.
  const auto padded = [&](qsizetype size) {
    // Measures the manifest with empty notes, then fills the gap with 'n', which JSON stores as
    // one byte each. If the bare text has 300 bytes and 1000 are wanted, 700 letters are added.
    const QByteArray bare = manifest("0.2.0", url, hash, key_.sign_update("0.2.0", new_executable_), "");
    return manifest("0.2.0", url, hash, key_.sign_update("0.2.0", new_executable_), std::string(size - bare.size(), 'n'));
  };
  // With `error` set the check must fail. With neither `error` nor `offered` it must succeed and
  // report no update.
  struct Case {
    const char* name;
    QByteArray served;
    std::optional<const char*> offered;  // the version offered, or none
    const char* error = nullptr;         // or the error
  };
  // Equal and older versions are correctly signed here, so they count as no update and not as
  // errors. The mismatch cases each break one tie: the version, the hash, the key, or the text
  // that was signed.
  const Case cases[] = {
      {"newer", manifest("0.2.0", url, hash, key_.sign_update("0.2.0", new_executable_)), "0.2.0"},
      {"newer with a v", manifest("v0.1.1", url, hash, key_.sign_update("v0.1.1", new_executable_)), "v0.1.1"},
      {"newer pre-release", manifest("1.0.0-beta.2", url, hash, key_.sign_update("1.0.0-beta.2", new_executable_)),
       "1.0.0-beta.2"},
      {"equal", manifest("0.1.0", url, hash, key_.sign_update("0.1.0", new_executable_)), std::nullopt},
      {"older, correctly signed", manifest("0.0.9", url, hash, key_.sign_update("0.0.9", new_executable_)), std::nullopt},
      {"pre-release of this version", manifest("0.1.0-rc.1", url, hash, key_.sign_update("0.1.0-rc.1", new_executable_)),
       std::nullopt},
      {"an older signed build relabelled as newer", manifest("0.2.0", url, hash, key_.sign_update("0.0.9", new_executable_)),
       std::nullopt, "signature does not match"},
      {"another executable's hash", manifest("0.2.0", url, other_hash, key_.sign_update("0.2.0", new_executable_)),
       std::nullopt, "signature does not match"},
      {"signed by another key", manifest("0.2.0", url, hash, stranger.sign_update("0.2.0", new_executable_)), std::nullopt,
       "signature does not match"},
      {"the signature of the executable's bytes", manifest("0.2.0", url, hash, key_.sign(new_executable_)), std::nullopt,
       "signature does not match"},
      {"exactly 64 KiB", padded(kUpdateManifestLimit), "0.2.0"},
      {"over 64 KiB", padded(kUpdateManifestLimit + 1), std::nullopt, "larger than 64 KiB; it was refused"},
  };
  for (const Case& c : cases) {
    Updater updater(settings(), "0.1.0");
    server_.serve("/latest.json", c.served);
    auto found = check(updater);
    if (c.error) {
      ASSERT_FALSE(found) << c.name;
      EXPECT_THAT(found.error(), HasSubstr(c.error)) << c.name;
    } else {
      ASSERT_TRUE(found) << c.name << ": " << found.error();
      ASSERT_EQ(found->has_value(), c.offered.has_value()) << c.name;
      if (c.offered) {
        EXPECT_EQ((*found)->version_text, *c.offered) << c.name;
        EXPECT_EQ((*found)->url.toString(), server_.url("/loupewise-new")) << "resolved against the manifest";
        // An offered update is deliberately not installed, since the request list is later
        // expected to hold manifest fetches alone.
        continue;
      }
    }
    // Nothing offered: there is nothing to install.
    auto installed = install(updater);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_THAT(installed.error(), HasSubstr("check for updates first")) << c.name;
  }
  // Holds over the whole table: refusals came from the manifest, before any download was begun.
  EXPECT_THAT(server_.requested, ::testing::Each(QString("/latest.json"))) << "no executable was fetched";
  EXPECT_EQ(read_all(target_), original_);
}

// Takes one update through check, download, replacement and a run of the installed file.
TEST_F(UpdaterTest, InstallsASignedUpdateInPlaceOfTheExecutable) {
  publish("0.2.0", new_executable_, new_executable_);
  Updater updater(settings(), "0.1.0");
  auto found = check(updater);
  ASSERT_TRUE(found && *found) << (found ? "no update" : found.error());
  EXPECT_EQ((*found)->notes, "Faster culling");
  auto installed = install(updater);
  ASSERT_TRUE(installed) << installed.error();

  EXPECT_EQ(read_all(target_), new_executable_);
  expect_only_target_in_folder();
  ASSERT_FALSE(progress_.empty());
  // The last report must show the full size with a known total: 600030 of 600030 bytes, made of 30
  // bytes of script and 600000 of padding.
  EXPECT_EQ(progress_.back(), std::make_pair(qint64(new_executable_.size()), std::optional<qint64>(new_executable_.size())));
  // Running the target shows more than equal bytes: the installed file must also have execute
  // permission. The padding sits after "exit 0" and is a shell comment.
  QProcess run;
  run.start(QString::fromStdString(target_.string()), {});
  ASSERT_TRUE(run.waitForFinished(10000));
  EXPECT_EQ(run.readAllStandardOutput(), "updated\n");

  // The update is installed: installing again needs a new check.
  auto again = install(updater);
  ASSERT_FALSE(again);
  EXPECT_THAT(again.error(), HasSubstr("check for updates first"));
}

// Starts the download directly, because install() would wait for an outcome that cannot come while
// the server holds back the rest.
TEST_F(UpdaterTest, WritesTheDownloadToDiskAsItArrives) {
  publish("0.2.0", new_executable_, new_executable_);
  // Of the 600030 bytes 250000 go out at once, and 350030 wait for release().
  server_.hold_after("/loupewise-new", 250000);
  Updater updater(settings(), "0.1.0");
  ASSERT_TRUE(check(updater));
  std::optional<std::expected<void, std::string>> outcome;
  updater.download_and_install([](qint64, std::optional<qint64>) {}, [&](auto installed) { outcome = std::move(installed); });

  // While the server holds back the rest, the part received is already in
  // the file beside the target, and the target is untouched.
  const auto beside = [&]() -> std::optional<fs::path> {
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      if (entry.path() != target_) return entry.path();
    return std::nullopt;
  };
  // The first beside() covers the time before the file exists. The exact size can be reached only
  // if received bytes go to disk before the download ends.
  EXPECT_TRUE(testing::spin_until([&] { return beside() && fs::file_size(*beside()) == 250000; }))
      << "the part received is written out";
  // The signed hash covers the whole file, so no verdict is possible yet.
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(read_all(target_), original_);

  server_.release();
  ASSERT_TRUE(testing::spin_until([&] { return outcome.has_value(); }));
  ASSERT_TRUE(*outcome) << outcome->error();
  EXPECT_EQ(read_all(target_), new_executable_);
  expect_only_target_in_folder();
}

// Every manifest here is valid, so the check passes and the refusal has to come from comparing the
// received bytes with the signed hash.
TEST_F(UpdaterTest, RefusesADownloadWhoseBytesAreNotTheSignedOnesAndLeavesNoFile) {
  QByteArray tampered = new_executable_;
  // Index 20 is the 'e' of "updated", which makes the script echo "updatXd". The size stays the
  // same, so only the hash can tell the two apart.
  tampered[20] = 'X';
  // The short file is served with its own length of 1000, so it arrives as a complete HTTP answer
  // and not as a broken connection.
  const std::pair<const char*, QByteArray> cases[] = {
      {"changed after signing", tampered},
      {"cut short", new_executable_.first(1000)},
      {"another build", "#!/bin/sh\necho old\n"},
  };
  for (const auto& [name, served] : cases) {
    publish("0.2.0", new_executable_, served);
    Updater updater(settings(), "0.1.0");
    ASSERT_TRUE(check(updater)) << name;
    auto installed = install(updater);
    ASSERT_FALSE(installed) << name;
    EXPECT_THAT(installed.error(), HasSubstr("does not match the signed hash")) << name;
    EXPECT_THAT(installed.error(), HasSubstr("nothing was installed")) << name;
    EXPECT_EQ(read_all(target_), original_) << name;
    expect_only_target_in_folder();
  }
}

// Covers three failures in turn: no server, no manifest, and a manifest that names an executable
// the server does not have.
TEST_F(UpdaterTest, ReportsServersThatCannotBeReachedOrAnswerWithAnError) {
  // Listening briefly and closing again yields a port where nothing answers, so the connection is
  // refused.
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

  // Nothing has been served yet, so the manifest itself gets a 404. This step has to stay ahead of
  // publish().
  Updater updater(settings(), "0.1.0");
  auto missing = check(updater);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("The update server answered 404"));

  // A manifest whose executable is not there: nothing replaced, no file left.
  publish("0.2.0", new_executable_, new_executable_);
  // Replaces the manifest just published. The URL is not part of the signed text, so the signature
  // still holds and the failure comes at the download.
  server_.serve("/latest.json", manifest("0.2.0", "/not-uploaded", SigningKey::sha256_hex(new_executable_),
                                         key_.sign_update("0.2.0", new_executable_)));
  ASSERT_TRUE(check(updater));
  auto installed = install(updater);
  ASSERT_FALSE(installed);
  EXPECT_THAT(installed.error(), HasSubstr("answered 404 Not Found for the update"));
  EXPECT_EQ(read_all(target_), original_);
  expect_only_target_in_folder();
}

TEST_F(UpdaterTest, SaysSoWhenTheBuildHasNoUsableUpdateSettings) {
  // Either placeholder alone is enough to count as not set up. Eight base64 characters hold at
  // most six bytes, so that key cannot be 32 bytes long. Plain http is refused here because the
  // host is not this machine.
  const std::pair<UpdateSettings, const char*> cases[] = {
      {{"NOT-SET", "NOT-SET", "/x"}, "Updates are not set up in this build"},
      {{server_.url("/latest.json"), "NOT-SET", "/x"}, "Updates are not set up in this build"},
      {{"", key_.public_base64(), "/x"}, "Updates are not set up in this build"},
      {{server_.url("/latest.json"), "c2hvcnQ=", "/x"}, "update signing key is not 32 bytes"},
      {{"file:///etc/latest.json", key_.public_base64(), "/x"}, "not an https URL"},
      {{"http://updates.example/latest.json", key_.public_base64(), "/x"}, "not an https URL"},
  };
  // `settings` names the table entry here and hides the fixture's method of the same name.
  for (const auto& [settings, why] : cases) {
    Updater updater(settings, "0.1.0");
    auto found = check(updater);
    ASSERT_FALSE(found) << why;
    EXPECT_THAT(found.error(), HasSubstr(why));
  }
  // Two of the cases carry the live server's address, so a request made in spite of the bad key
  // would show up here.
  EXPECT_TRUE(server_.requested.empty()) << "nothing was fetched";
}

// An app the Debian package installed is left to the package manager: the
// check says so without asking the server, and nothing replaces the file.
TEST_F(UpdaterTest, LeavesAnAppInstalledByThePackageToThePackageManager) {
  // A valid newer update is on offer, so only the package rule can be the reason for the refusal.
  publish("0.2.0", new_executable_, new_executable_);
  // The second lookup reports the package that owns a path, so the test depends neither on dpkg
  // nor on what is installed here.
  UpdateSettings packaged = update_settings(
      "/usr/bin/loupewise", [](const char*) { return QString(); },
      [](const QString& path) { return path == "/usr/bin/loupewise" ? QString("loupewise") : QString(); });
  ASSERT_TRUE(packaged.package_managed);
  // Everything but the package_managed flag now points at a working update of the temporary
  // target.
  packaged.manifest_url = server_.url("/latest.json");
  packaged.public_key = key_.public_base64();
  packaged.target = QString::fromStdString(target_.string());
  Updater updater(packaged, "0.1.0");
  EXPECT_TRUE(updater.package_managed());
  auto found = check(updater);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), kPackageManagedMessage);
  auto installed = install(updater);
  ASSERT_FALSE(installed);
  // The package message takes precedence over the request to check first, which an install without
  // a found update would otherwise give.
  EXPECT_EQ(installed.error(), kPackageManagedMessage);
  EXPECT_TRUE(server_.requested.empty()) << "nothing was fetched";
  EXPECT_EQ(read_all(target_), original_);
}

// Two conditions must hold together: the path lies under /usr, and the owner is exactly
// "loupewise".
TEST(PackageInstall, CountsOnlyTheLoupewisePackagesExecutableUnderUsr) {
  struct Case {
    QString executable;
    QString owner;
    bool packaged;
  };
  // A path with ".." still counts when it stays under /usr. "loupewise-nightly" merely begins with
  // the right name, and "/usrlocal" merely begins with the right letters.
  const Case cases[] = {
      {"/usr/bin/loupewise", "loupewise", true},
      {"/usr/bin/../bin/loupewise", "loupewise", true},
      {"/usr/bin/loupewise", "", false},
      {"/usr/bin/loupewise", "loupewise-nightly", false},
      // A build elsewhere is never asked about.
      {"/home/me/loupewise/build/shell/loupewise", "loupewise", false},
      {"/usrlocal/loupewise", "loupewise", false},
  };
  for (const Case& c : cases) {
    QStringList asked;
    // Records the paths it is asked about, so the test can also see whether the lookup was used at
    // all.
    const bool packaged = installed_by_package(c.executable, [&](const QString& path) {
      asked << path;
      return c.owner;
    });
    EXPECT_EQ(packaged, c.packaged) << c.executable.toStdString();
    // The owner given for these paths would match, so it is the location that rules them out,
    // before the lookup is made.
    if (!c.executable.startsWith("/usr/")) EXPECT_TRUE(asked.isEmpty()) << c.executable.toStdString();
  }
}

// dpkg itself answers on a Debian machine: its own tool belongs to it, a
// fresh file to nobody.
TEST(PackageInstall, AsksDpkgWhoOwnsAFile) {
  if (QStandardPaths::findExecutable("dpkg-query").isEmpty()) GTEST_SKIP() << "no dpkg on this machine";
  EXPECT_EQ(owning_package("/usr/bin/dpkg-query"), "dpkg");
  loupewise::testing::TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete before dpkg
  // is asked.
  std::ofstream(dir.path() / "loupewise") << "app";
  EXPECT_EQ(owning_package(QString::fromStdString((dir.path() / "loupewise").string())), "");
}

// https is allowed to any named host, plain http only to a loopback address or localhost.
TEST(UpdateUrl, AllowsHttpsAndPlainHttpToThisMachineOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://updates.example/latest.json", true},
      {"https://203.0.113.9:8443/latest.json", true},
      {"http://127.0.0.1:8080/latest.json", true},
      {"http://127.45.6.7/latest.json", true},
      {"http://localhost:9000/latest.json", true},
      {"http://[::1]:9000/latest.json", true},
      {"http://updates.example/latest.json", false},
      {"http://localhost.updates.example/latest.json", false},
      {"http://128.0.0.1/latest.json", false},
      {"http://10.0.0.1/latest.json", false},
      {"http://[::2]/latest.json", false},
      {"ftp://localhost/latest.json", false},
      {"file:///etc/latest.json", false},
      {"https:///latest.json", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(is_allowed_update_url(QUrl(url)), allowed) << url;
}

// Parsing judges the form of the fields, not whether the signature fits; the accepted manifest at
// the end carries a signature that signs nothing.
TEST(UpdateManifest, NamesWhatIsMissingOrUnusable) {
  const QUrl base("https://updates.example/loupewise/latest.json");
  const std::string signature = QByteArray(64, 's').toBase64().toStdString();
  const std::string sha256(64, 'a');
  // Starts from a valid manifest and overrides the given fields, where null removes one. Each
  // object case therefore has a single fault, and the error must name that one.
  const auto with = [&](Json fields) {
    Json manifest{{"version", "0.2.0"}, {"url", "a"}, {"sha256", sha256}, {"signature", signature}};
    for (auto& [key, value] : fields.items()) {
      if (value.is_null()) manifest.erase(key);
      else manifest[key] = value;
    }
    return manifest;
  };
  // The hash cases are one digit short, uppercase, and outside the hexadecimal digits. Sixteen
  // base64 characters hold at most twelve bytes, too few for a signature.
  const std::pair<Json, const char*> cases[] = {
      {Json::array(), "not a JSON object"},
      {with({{"version", nullptr}}), "names no version"},
      {with({{"version", "latest"}}), "version \"latest\" cannot be read"},
      {with({{"version", "0.2"}}), "cannot be read"},
      {with({{"url", nullptr}}), "names no download URL"},
      {with({{"url", "ftp://files.example/x"}}), "not an https URL"},
      {with({{"url", "http://files.example/x"}}), "not an https URL"},
      {with({{"sha256", nullptr}}), "names no sha256"},
      {with({{"sha256", std::string(63, 'a')}}), "sha256 is not 64 lowercase hexadecimal digits"},
      {with({{"sha256", std::string(64, 'A')}}), "sha256 is not 64 lowercase hexadecimal digits"},
      {with({{"sha256", std::string(64, 'g')}}), "sha256 is not 64 lowercase hexadecimal digits"},
      {with({{"signature", nullptr}}), "has no signature"},
      {with({{"signature", "bm90IDY0IGJ5dGVz"}}), "signature is not 64 bytes"},
      {with({{"notes", 3}}), "notes are not a text"},
  };
  for (const auto& [json, why] : cases) {
    auto parsed = parse_update_manifest(QByteArray::fromStdString(json.dump()), base);
    ASSERT_FALSE(parsed) << json;
    EXPECT_THAT(parsed.error(), HasSubstr(why)) << json;
  }
  // The relative URL replaces the last part of the base: "latest.json" gives way to
  // "files/loupewise", while the "loupewise" folder stays.
  auto relative = parse_update_manifest(QByteArray::fromStdString(with({{"url", "files/loupewise"}}).dump()), base);
  ASSERT_TRUE(relative) << relative.error();
  EXPECT_EQ(relative->url.toString(), "https://updates.example/loupewise/files/loupewise");
  EXPECT_EQ(relative->sha256, QByteArray::fromStdString(sha256));
  // Notes may be left out, though a value that is not text is an error.
  EXPECT_EQ(relative->notes, std::nullopt);
}

// Compares each version with its neighbour in both directions, so a comparison that is right only
// one way round fails.
TEST(UpdateVersion, OrdersVersionsAsSemanticVersions) {
  // A pre-release comes before its release, and a shorter one before the same one with more parts.
  // Numeric parts sort below words and by value, so beta.2 precedes beta.11, just as 0.1.1
  // precedes 0.10.0.
  const char* ascending[] = {"0.0.9",       "0.1.0-alpha", "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta.2",
                             "0.1.0-beta.11", "0.1.0-rc.1",  "0.1.0",         "0.1.1",            "0.10.0",
                             "1.0.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto older = parse_version(ascending[i]), newer = parse_version(ascending[i + 1]);
    ASSERT_TRUE(older && newer) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(compare_versions(*older, *newer), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare_versions(*newer, *older), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // A leading "v" and the build part after "+" do not affect the order.
  EXPECT_EQ(compare_versions(*parse_version("v1.2.3+build.7"), *parse_version("1.2.3")), 0);
  // Refused are too few or too many parts, a leading zero, parts that are not plain numbers, and a
  // pre-release with an empty part.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.-2.3"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(FileReplacement, LeavesTheTargetAndNoTemporaryFileWhenItDoesNotReplace) {
  loupewise::testing::TempDir dir;
  const fs::path target = dir.path() / "loupewise";
  // Counts the names in the folder. With the target present, 2 means a temporary file exists and 1
  // means it is gone.
  const auto entries = [&] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };

  fs::create_directory(target);  // a folder cannot be renamed over
  auto replacement = FileReplacement::begin(target.string());
  ASSERT_TRUE(replacement) << replacement.error();
  ASSERT_TRUE(replacement->write("new"));
  EXPECT_EQ(entries(), 2) << "the new bytes are in a file beside the target";
  // Writing succeeded, so the failure falls on the last step, the rename over a folder, and the
  // temporary file must be cleaned up from there.
  auto replaced = replacement->commit();
  ASSERT_FALSE(replaced);
  EXPECT_THAT(replaced.error(), HasSubstr("Cannot put the new file in place of"));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(entries(), 1);

  // A replacement dropped before it is committed leaves nothing either.
  fs::remove(target);
  {
    // The inner block ends this object's life before the count below, which is what removes the
    // half-written file.
    auto dropped = FileReplacement::begin(target.string());
    ASSERT_TRUE(dropped && dropped->write("half"));
  }
  EXPECT_EQ(entries(), 0);
}

}  // namespace
}  // namespace loupewise::shell
