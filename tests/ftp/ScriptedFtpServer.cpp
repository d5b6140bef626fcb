/*
 * Serves one control connection and one passive data connection at a time. Control bytes gather in
 * inbox_ and are cut into lines; each line gets the scripted answer for its verb or else the
 * default one. For an upload the client sends PASV, perhaps REST, then STOR; when the data
 * connection closes, dataEnded puts the content into files and sends the transfer-end answer.
 */
#include "tests/ftp/ScriptedFtpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ScriptedFtpServer::ScriptedFtpServer(const QString& user, const QString& password)
    : user_(user), password_(password), listener_(std::make_unique<QTcpServer>()) {
  // Sent when a client connects, so a test has to call setGreeting before that.
  greeting_ = says("220 scripted server ready.\r\n");
  transferEnd_ = says("226 Transfer complete.\r\n");
  connect(listener_.get(), &QTcpServer::newConnection, this, &ScriptedFtpServer::accept);
  // Port 0 lets the system pick a free port, which port() then reports.
  listener_->listen(QHostAddress::LocalHost, 0);
}

ScriptedFtpServer::~ScriptedFtpServer() {
  // The sockets go with their servers; none may call back into a half-destroyed object.
  for (QTcpServer* server : {listener_.get(), passive_.get()}) {
    if (!server) continue;
    for (QTcpSocket* socket : server->findChildren<QTcpSocket*>()) socket->disconnect(this);
  }
  passive_.reset();
  listener_.reset();
}

quint16 ScriptedFtpServer::port() const { return listener_->serverPort(); }

void ScriptedFtpServer::accept() {
  while (QTcpSocket* socket = listener_->nextPendingConnection()) {
    // A new client replaces the previous one. Clearing inbox_ keeps half a command of the old
    // connection from being put before the new one's first line.
    if (control_) control_->abort();
    control_ = socket;
    inbox_.clear();
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedFtpServer::readControl);
    answer(greeting_);
  }
}

void ScriptedFtpServer::readControl() {
  if (!control_) return;
  inbox_.append(control_->readAll());
  qsizetype end;
  // One segment may hold several commands or only part of one; the part without a line end stays
  // in inbox_ for the next call.
  while ((end = inbox_.indexOf('\n')) >= 0) {
    QByteArray line = inbox_.left(end);
    inbox_.remove(0, end + 1);
    if (line.endsWith('\r')) line.chop(1);
    handle(line);
  }
}

void ScriptedFtpServer::handle(const QByteArray& line) {
  commands.append(QString::fromLatin1(line));
  const qsizetype space = line.indexOf(' ');
  // "stor a b.txt" gives the verb STOR and the argument "a b.txt". Upper case is what the keys of
  // scripted_ use.
  const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
  const QString arg = space < 0 ? QString() : QString::fromLatin1(line.mid(space + 1)).trimmed();
  // REST and STOR are noted before the scripted answers are looked up, so a test that scripts the
  // reply still gets the upload stored.
  if (verb == "REST") rest_ = arg.toLongLong();
  if (verb == "STOR") {
    storing_ = arg;
    // An offset counts for one upload only: taking it sets rest_ back to 0.
    storRest_ = std::exchange(rest_, 0);
    received_.clear();
    if (data_ && !stallData) received_ = data_->readAll();
  }
  if (scripted_.contains(verb)) {
    answer(scripted_.value(verb));
    return;
  }
  defaultAnswer(verb, arg);
}

// Delays add up: pieces with 0, 50 and 30 ms go out at 0, 50 and 80 ms. Pieces before the first
// delay are written before this returns.
void ScriptedFtpServer::answer(const Answer& pieces) {
  int at = 0;
  for (const Piece& piece : pieces) {
    at += piece.delayMs;
    // The socket is fixed now, so a delayed piece cannot reach a later connection, and the
    // QPointer is null if the socket is deleted meanwhile.
    QPointer<QTcpSocket> socket = control_;
    auto send = [socket, piece] {
      if (!socket) return;
      if (!piece.bytes.isEmpty()) {
        socket->write(piece.bytes);
        // Pushes each piece out by itself; otherwise pieces could gather in the socket's buffer
        // and leave together.
        socket->flush();
      }
      // Bytes still waiting are written before the connection ends.
      if (piece.close) socket->disconnectFromHost();
    };
    if (at == 0) {
      send();
    } else {
      QTimer::singleShot(at, this, send);
    }
  }
}

void ScriptedFtpServer::defaultAnswer(const QByteArray& verb, const QString& arg) {
  if (verb == "USER") return answer(says("331 Password required.\r\n"));
  if (verb == "PASS") { return answer(says(arg == password_ ? "230 Logged in.\r\n" : "530 Login incorrect.\r\n")); }
  if (verb == "TYPE" || verb == "MODE") return answer(says("200 OK.\r\n"));
  if (verb == "NOOP") return answer(says("200 NOOP ok.\r\n"));
  if (verb == "SIZE") {
    if (!files.contains(arg)) return answer(says("550 No such file.\r\n"));
    return answer(says("213 " + QByteArray::number(files.value(arg).size()) + "\r\n"));
  }
  if (verb == "MKD") {
    if (folders.contains(arg)) return answer(says("550 Folder exists.\r\n"));
    folders.insert(arg);
    return answer(says("257 \"/" + arg.toLatin1() + "\" created.\r\n"));
  }
  if (verb == "PWD") return answer(says("257 \"/\" is the current folder.\r\n"));
  if (verb == "REST") return answer(says("350 Restarting at " + arg.toLatin1() + ".\r\n"));
  if (verb == "PASV") {
    openPassive();
    // The port travels as two fields, high byte first: 50000 becomes 195,80.
    const quint16 p = passive_->serverPort();
    return answer(says("227 Entering Passive Mode (" + pasvHost_ + "," + QByteArray::number(p / 256) + "," +
                       QByteArray::number(p % 256) + ").\r\n"));
  }
  if (verb == "STOR") return answer(says("150 Ok to send data.\r\n"));
  if (verb == "ABOR") return answer(says("225 No transfer to abort.\r\n"));
  if (verb == "QUIT") {
    Answer bye = says("221 Goodbye.\r\n");
    bye.first().close = true;
    return answer(bye);
  }
  answer(says("502 Command not implemented.\r\n"));
}

// Every PASV gets a new listener and port. The old data sockets are cut off from this object
// first, because replacing the listener deletes them and their signals must not end the new
// transfer.
void ScriptedFtpServer::openPassive() {
  data_ = nullptr;
  if (passive_) {
    for (QTcpSocket* socket : passive_->findChildren<QTcpSocket*>()) socket->disconnect(this);
  }
  passive_ = std::make_unique<QTcpServer>();
  passive_->listen(QHostAddress::LocalHost, 0);
  connect(passive_.get(), &QTcpServer::newConnection, this, [this] {
    QTcpSocket* socket = passive_->nextPendingConnection();
    if (!socket) return;
    data_ = socket;
    if (stallData) {
      // Nobody reads this socket, and with a one-byte limit Qt stops taking data from the system,
      // so the client's sending comes to a halt. No signals are connected, so dataEnded does not
      // run in this mode.
      socket->setReadBufferSize(1);
      return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received_.append(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // Collects what is still unread before the content is stored.
      received_.append(socket->readAll());
      if (data_ == socket) dataEnded();
    });
  });
}

void ScriptedFtpServer::dataEnded() {
  data_ = nullptr;
  if (storing_.isEmpty()) return;
  // With REST 1000 and a stored file of 1200 bytes, the first 1000 are kept and the upload follows
  // them. Without an offset the old content is replaced.
  QByteArray content = storRest_ > 0 ? files.value(storing_).left(storRest_) : QByteArray();
  content.append(received_);
  files.insert(storing_, content);
  storing_.clear();
  received_.clear();
  ++transfers;
  answer(transferEnd_);
}
