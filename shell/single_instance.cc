#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QThread>

namespace loupewise::shell {
namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kAckTimeoutMs = 2000;
constexpr char kAck[] = "ok\n";

}  // namespace

SingleInstance::SingleInstance(const QString& app_data_dir) : key_(key_for(app_data_dir)) {
  lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + ".lock"));
  lock_->setStaleLockTime(0);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept_launch);
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  server_.close();
  lock_->unlock();
}

QString SingleInstance::key_for(const QString& app_data_dir) {
  const QByteArray dir = QDir::cleanPath(QDir(app_data_dir).absolutePath()).toUtf8();
  return "loupewise-" + QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(24);
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments, const QString& working_dir,
                                           std::chrono::milliseconds patience) {
  const QByteArray message =
      QJsonDocument(QJsonObject{{"args", QJsonArray::fromStringList(arguments)}, {"cwd", working_dir}})
          .toJson(QJsonDocument::Compact) +
      '\n';
  QElapsedTimer waited;
  waited.start();
  while (true) {
    // The lock decides who is primary; a lock left by a dead process is
    // taken over at once.
    if (lock_->tryLock(0)) {
      QLocalServer::removeServer(key_);
      if (!server_.listen(key_))
        qWarning("Loupewise: cannot listen for later launches: %s", qPrintable(server_.errorString()));
      return Role::Primary;
    }
    if (hand_over(message)) return Role::HandedOver;
    if (waited.elapsed() > patience.count()) return Role::Failed;
    QThread::msleep(100);
  }
}

bool SingleInstance::hand_over(const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(message);
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  // The running instance answers once its event loop runs; a process that is
  // still starting reads the message later, so no answer is no failure.
  socket.waitForReadyRead(kAckTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::accept_launch() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto read_message = [this, socket] {
      if (!socket->canReadLine()) return;
      const QJsonObject launch = QJsonDocument::fromJson(socket->readLine()).object();
      socket->write(kAck);
      socket->flush();
      QStringList arguments;
      for (const auto& value : launch.value("args").toArray()) arguments << value.toString();
      Q_EMIT secondLaunch(arguments, launch.value("cwd").toString());
    };
    connect(socket, &QLocalSocket::readyRead, this, read_message);
    read_message();
  }
}

}  // namespace loupewise::shell
