/*
 * Passes a list of files from a second start of the program to the running one, over a local
 * socket whose path both ends derive from the program folder. The sender blocks in handOver until
 * the two-byte answer arrives or a wait runs out. The receiver works from signals: each readyRead
 * goes to readFrom, which answers first and then emits received. Both ends have to keep to the
 * same magic word, stream layout and answer.
 */
#include "client/ui/InstanceChannel.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "client/ui/SingleInstance.h"

namespace {

// One message: the magic word, then the list of files, then the answer "ok".
constexpr quint32 kMagic = 0x56454c31;  // "VEL1"
constexpr qint64 kMaxMessage = 1 << 20;

}  // namespace

InstanceChannel::InstanceChannel(const QString& programFolder, QObject* parent)
    : QObject(parent), path_(socketPath(programFolder)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
  });
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath(const QString& programFolder) {
  const QString beside = SingleInstance::lockPath(programFolder) + QStringLiteral(".channel");
  // A socket's path has room for 107 bytes; past that, the lock's name alone (QLocalServer
  // puts it in the temporary folder, with the user's access only).
  if (QFile::encodeName(beside).size() < 100) return beside;
  return QFileInfo(beside).fileName();
}

bool InstanceChannel::listen() {
  QLocalServer::removeServer(path_);
  return server_->listen(path_);
}

void InstanceChannel::readFrom(QLocalSocket* socket) {
  // Checked before parsing, so a list that keeps growing without completing is dropped once more
  // than 1,048,576 bytes wait unread.
  if (socket->bytesAvailable() > kMaxMessage) {
    socket->abort();
    return;
  }
  QDataStream in(socket);
  // A message may arrive in pieces. While it is incomplete the commit fails and puts the bytes
  // back, so the next readyRead parses again from the magic word.
  in.startTransaction();
  quint32 magic = 0;
  QStringList files;
  in >> magic >> files;
  if (!in.commitTransaction()) return;  // more to come
  if (magic != kMagic) {
    socket->abort();
    return;
  }
  socket->write("ok");
  socket->flush();
  emit received(files);
}

bool InstanceChannel::handOver(const QString& programFolder, const QStringList& files, int limitMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath(programFolder));
  // The limit applies to each wait separately, so the whole exchange can take longer than limitMs.
  if (!socket.waitForConnected(limitMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << kMagic << files;
  socket.write(message);
  if (!socket.waitForBytesWritten(limitMs)) return false;
  while (socket.bytesAvailable() < 2) {
    if (!socket.waitForReadyRead(limitMs)) return false;
  }
  return socket.read(2) == "ok";
}
