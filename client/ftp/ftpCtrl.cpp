#include "client/ftp/ftpCtrl.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include "client/ftp/PasvReply.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "platform/EventWait.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotEffective = QStringLiteral("ftp control error：not an effective ftpconnection.");
const QString kRequestError = QStringLiteral("ftpcommand request error.");

constexpr qint64 kChunkBytes = 2048;
constexpr qint64 kReadBlockBytes = 64 * 1024;
// Shortest time between two NOOPs on the control connection during an upload, in milliseconds.
constexpr qint64 kKeepAliveMs = 120 * 1000;

// A line end inside a name would end the command early and start one of the server's choosing;
// NUL ends the line on some servers.
bool holdsLineEnd(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(u'\0'));
}

// Compares whole entries of a list such as "331|230". The length test keeps an empty or cut-off
// code from matching anything.
bool codeIn(const QString& code, const QString& list) {
  if (code.size() != 3) return false;
  for (QStringView c : QStringView(list).split(u'|')) {
    if (c == code) return true;
  }
  return false;
}

// Lets clicks, timers and socket events run between chunks without waiting for anything: a
// chunk the socket took at once is followed by the next one straight away. Events are handled
// about every millisecond, and not after every chunk: one pass costs about as much as handing a
// chunk to the socket, and even reading the clock costs a good part of that, so the clock is
// read every kChunksPerLook chunks (32 KiB, far less than a millisecond's worth; a socket that
// takes no more waits in the event loop anyway).
class ChunkYield {
 public:
  ChunkYield() { clock_.start(); }
  void operator()() {
    if (++chunks_ < kChunksPerLook) return;
    chunks_ = 0;
    if (clock_.elapsed() < 1) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    clock_.start();
  }

 private:
  static constexpr int kChunksPerLook = 16;
  QElapsedTimer clock_;
  int chunks_ = 0;
};

}  // namespace

const QString ftpCtrl::kRemoteLargerQuestion = QStringLiteral(
    "    文件已经存在，程序要求一个可行的操作：覆盖文件？    \r\n\r\n"
    "      确定，覆盖原有文件；\r\n"
    "      取消，放弃上传。");

const QString ftpCtrl::kSameNameQuestion = QStringLiteral(
    "    服务器有一同名文件，程序要求选择一个操作：覆盖文件？    \r\n\r\n"
    "      是，覆盖；\r\n"
    "      否，续传；\r\n"
    "      取消，放弃任务。");

// Only the control connection's bytes reach the reply assembler. Connected and Closed have no
// handler here: the waits and sendfile look at State() instead.
ftpCtrl::ftpCtrl(QObject* parent) : QObject(parent) {
  connect(&wskctl, &SocketControl::DataArrival, this, &ftpCtrl::onControlData);
  connect(&wskctl, &SocketControl::Error, this,
          [this](int number, const QString& description) { onSocketError(wskctl, number, description); });
  connect(&wskdat, &SocketControl::Error, this,
          [this](int number, const QString& description) { onSocketError(wskdat, number, description); });
  connect(&wskdat, &SocketControl::SendComplete, this, [this] { SendDone = true; });
  // Nothing is expected back on the data connection of an upload.
  connect(&wskdat, &SocketControl::DataArrival, this, [this] { wskdat.GetDataBytes(); });
}

// Members are destroyed after this body, in reverse order of declaration, so replies_ would go
// before the sockets. Closing both here happens while everything their handlers touch still
// exists.
ftpCtrl::~ftpCtrl() {
  localFile_.close();
  wskdat.Close();
  wskctl.Close();
}

// --- settings --------------------------------------------------------------------------------

void ftpCtrl::setftphost(const QString& RemoteHost) { host_ = RemoteHost; }
// Kept as text so that ftpConnect can tell a port that was never set (empty) from a number; 21 is
// stored as "21" and converted back there.
void ftpCtrl::setftpport(qint32 RemotePort) { port_ = QString::number(RemotePort); }
void ftpCtrl::setftpuser(const QString& UserName) { user_ = UserName; }

void ftpCtrl::setftppassword(const QString& PassWord) {
  password_ = PassWord;
  Variable::registerSecret(PassWord);
}

// The limit holds for each single wait, not for a whole operation: 15 lets every wait run for
// 15000 ms. It is read again at each step, so a change also affects a wait already running.
void ftpCtrl::setTimeout(qint16 nTime) { timeoutSec_ = nTime; }

// --- waiting ---------------------------------------------------------------------------------

bool ftpCtrl::limitPassed(qint64 elapsedMs) const { return elapsedMs > qint64(timeoutSec_) * 1000; }

// Knows only the wanted state and the time limit. The state is tested before the clock, so a state
// reached during the last step still counts.
bool ftpCtrl::WaitState(SocketControl& socket, int state) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (socket.State() == state) return true;
    if (limitPassed(clock.elapsed())) return false;
    EventWait::step();
  }
}

// Only the first code of the list means success; the others are refusals that end the wait early.
// With "257|550|530", a 257 gives true, while a 550 gives false at once instead of after the full
// time limit.
bool ftpCtrl::WaitReply(const QString& accepted, const QString& skipped, bool clear) {
  const QString code = waitCode(accepted, skipped, clear);
  return !code.isEmpty() && code == accepted.left(3);
}

// Skipped codes are tested before accepted ones, so a code in both lists would be dropped. With
// clear false the accepted reply stays in replyText_ for the caller to parse, and the next wait
// judges it again unless it has been cleared by then.
QString ftpCtrl::waitCode(const QString& accepted, const QString& skipped, bool clear) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    // Judge what has come, oldest first. An unexpected reply stays until a newer one replaces it.
    for (;;) {
      if (!replyText_.isEmpty()) {
        const QString code = replyText_.left(3);
        if (codeIn(code, skipped)) {
          replyText_.clear();
          continue;
        }
        if (codeIn(code, accepted)) {
          if (clear) replyText_.clear();
          return code;
        }
      }
      if (!replies_.hasReply()) break;
      // Decoded only once the reply is complete, because a two-byte character may be split between
      // two arrivals.
      replyText_ = Cp936::decode(replies_.takeReply());
    }
    if (limitPassed(clock.elapsed())) return QString();
    EventWait::step();
  }
}

// --- socket events ---------------------------------------------------------------------------

void ftpCtrl::onControlData() { replies_.feed(wskctl.GetDataBytes()); }

void ftpCtrl::onSocketError(SocketControl& socket, int number, const QString& description) {
  // Closed before the signal goes out, so a slot connected to Error already finds the socket
  // closed.
  socket.Close();
  emit Error(QStringLiteral("WinSocket Error：") + description + QLatin1Char('(') + QString::number(number) +
             QStringLiteral(")."));
}

// --- connection and commands -----------------------------------------------------------------

bool ftpCtrl::sendLine(const QString& line) {
  if (holdsLineEnd(line)) {
    // Only the command word: the rest may be the password.
    Variable::WriteLog(QStringLiteral("{ftpCtrl} 命令中含有换行符，未发送: %1"),
                       {line.section(QLatin1Char(' '), 0, 0)});
    return false;
  }
  // True means only that the line was fit to send. SendData ignores it without a connection, so
  // callers test State() themselves.
  wskctl.SendData(line + kCrLf);
  return true;
}

bool ftpCtrl::command(const QString& line, const QString& accepted, const QString& skipped) {
  if (wskctl.State() != SocketControl::kConnected) return false;
  return sendLine(line) && WaitReply(accepted, skipped, true);
}

bool ftpCtrl::ftpConnect() {
  // Tested before anything is closed: with a setting missing, an existing connection stays as it
  // is.
  if (port_.isEmpty() || host_.isEmpty() || user_.isEmpty() || password_.isEmpty()) {
    emit Error(QStringLiteral("Optional value unset!"));
    return false;
  }
  wskctl.Close();
  // Half a reply or an unread one from the previous connection would otherwise be judged as the
  // greeting of the new one.
  replies_.reset();
  replyText_.clear();
  wskctl.setRemoteHost(host_);
  wskctl.setRemotePort(port_.toInt());
  wskctl.Connect();
  emit fStateChanged(QStringLiteral("连接中...."));

  bool ok =
      WaitState(wskctl, SocketControl::kConnected) && WaitReply(QStringLiteral("220"), QStringLiteral("200"), true);
  if (ok) ok = sendLine(QStringLiteral("USER ") + user_);
  if (ok) {
    // 230 to USER: the server needs no password.
    const QString code = waitCode(QStringLiteral("331|230"), QStringLiteral("200|220"), true);
    if (code == QLatin1String("331")) {
      // 530, a refused login, is listed so that a wrong password fails at once.
      ok = sendLine(QStringLiteral("PASS ") + password_) &&
           WaitReply(QStringLiteral("230|530"), QStringLiteral("200|220"), true);
    } else {
      // An empty code, meaning the time limit passed, also ends up here and gives false.
      ok = code == QLatin1String("230");
    }
  }
  if (!ok) {
    emit Error(QStringLiteral("ftpconnection generate an Error!"));
    return false;
  }
  emit fStateChanged(QStringLiteral("连接成功."));
  return true;
}

qint64 ftpCtrl::remoteSize(const QString& RemoteFile, bool* unreadable) {
  *unreadable = false;
  if (wskctl.State() != SocketControl::kConnected) {
    emit Error(kNotEffective);
    return -1;
  }
  if (!sendLine(QStringLiteral("SIZE ") + RemoteFile)) return 0;
  if (!WaitReply(QStringLiteral("213|550|530"), QStringLiteral("200|220"), false)) return 0;
  // "213 1048576" followed by CR LF gives "1048576": the second field, with the line end trimmed
  // off.
  const QString field = replyText_.section(QLatin1Char(' '), 1, 1).trimmed();
  replyText_.clear();
  bool number = false;
  const qint64 size = field.toLongLong(&number);
  // toLongLong accepts a leading plus sign, so that is refused separately. A negative number must
  // not get through either, since -1 tells the caller there is no connection.
  if (!number || size < 0 || field.startsWith(QLatin1Char('+'))) {
    *unreadable = true;
    return 0;
  }
  return size;
}

qint64 ftpCtrl::fcsize(const QString& RemoteFile) {
  bool unreadable = false;
  const qint64 size = remoteSize(RemoteFile, &unreadable);
  if (unreadable) Variable::WriteLog(QStringLiteral("{ftpCtrl.fcsize} 无法读取文件大小: %1"), {RemoteFile});
  return size;
}

bool ftpCtrl::fcMKD(const QString& rpath) {
  return command(QStringLiteral("MKD ") + rpath, QStringLiteral("257|550|530"), QStringLiteral("200|220"));
}

bool ftpCtrl::fcDELE(const QString& rfile) {
  return command(QStringLiteral("DELE ") + rfile, QStringLiteral("250|550|501|530"), QStringLiteral("200|220"));
}

// Two codes count as success here, so waitCode is used rather than WaitReply. 426 is skipped
// because a server breaking off a transfer sends it first and 226 after it.
bool ftpCtrl::fcABOR() {
  if (wskctl.State() != SocketControl::kConnected) return false;
  sendLine(QStringLiteral("ABOR "));
  // 225: nothing to abort, the usual answer after a finished transfer.
  const QString code = waitCode(QStringLiteral("226|225"), QStringLiteral("220|426|425|200|530"), true);
  return !code.isEmpty();
}

bool ftpCtrl::fcCWD(const QString& RemotePath) {
  return command(QStringLiteral("CWD ") + RemotePath, QStringLiteral("250|550|530"), QStringLiteral("200|220"));
}

bool ftpCtrl::fcCDUP() {
  return command(QStringLiteral("CDUP "), QStringLiteral("250|550|530"), QStringLiteral("200|220"));
}

// 200 is the success code here, so it must not be in the skipped list as it is for most other
// commands; the same holds for TYPE and MODE.
bool ftpCtrl::fcNOOP() {
  return command(QStringLiteral("NOOP "), QStringLiteral("200|504|530"), QStringLiteral("220"));
}

// RNTO is sent only after 350, the server's word that it has the old name and waits for the new
// one.
bool ftpCtrl::fcReNameFile(const QString& RemoteFile, const QString& newName) {
  if (!command(QStringLiteral("RNFR ") + RemoteFile, QStringLiteral("350|500|501|550|530"),
               QStringLiteral("200|220"))) {
    return false;
  }
  return command(QStringLiteral("RNTO ") + newName, QStringLiteral("250|550|500|501|503|530"),
                 QStringLiteral("200|220"));
}

QString ftpCtrl::fcPWD() {
  const QString no = QStringLiteral("False");
  if (wskctl.State() != SocketControl::kConnected) return no;
  sendLine(QStringLiteral("PWD "));
  if (!WaitReply(QStringLiteral("257"), QStringLiteral("200|220"), false)) return no;
  // Takes the reply and empties replyText_ in one step, as the wait above left it in place.
  const QString reply = std::exchange(replyText_, QString());
  const qsizetype first = reply.indexOf(QLatin1Char('"'));
  const qsizetype last = reply.lastIndexOf(QLatin1Char('"'));
  if (first < 0 || last <= first) return no;
  // For 257 "/a/b" the quotes are at 4 and 9, so four characters from position 5 are taken: /a/b.
  // A single quote gives first == last and was turned away above.
  return reply.mid(first + 1, last - first - 1);
}

bool ftpCtrl::fcRMD(const QString& RemotePath) {
  return command(QStringLiteral("RMD ") + RemotePath, QStringLiteral("250|550|530"), QStringLiteral("200|220"));
}

bool ftpCtrl::fcREST(qint64 n) {
  return command(QStringLiteral("REST ") + QString::number(n), QStringLiteral("350|501"), QStringLiteral("200|220"));
}

bool ftpCtrl::fcTYPE(const QString& t) {
  return command(QStringLiteral("TYPE ") + t, QStringLiteral("200|504|530"), QStringLiteral("220"));
}

bool ftpCtrl::fcMODE(const QString& m) {
  return command(QStringLiteral("MODE ") + m, QStringLiteral("200|504|530"), QStringLiteral("220"));
}

bool ftpCtrl::fcPASV() {
  if (wskctl.State() != SocketControl::kConnected) {
    emit Error(kNotEffective);
    return false;
  }
  sendLine(QStringLiteral("PASV"));
  // The reply is kept because the port is read from it; it is cleared only after the parse and the
  // log entry.
  if (WaitReply(QStringLiteral("227|425|426|501|550|530"), QStringLiteral("200|220"), false)) {
    const auto address = PasvReply::parse(replyText_);
    const QString peer = wskctl.RemoteHostIP();
    if (!address) Variable::WriteLog(QStringLiteral("{ftpCtrl.fcPASV} 无法识别的回复: %1"), {replyText_.trimmed()});
    replyText_.clear();
    if (address && !peer.isEmpty()) {
      if (wskdat.State() != SocketControl::kClosed) wskdat.Close();
      // The data goes to the host we are talking to, whatever host the reply names.
      wskdat.setRemoteHost(peer);
      wskdat.setRemotePort(address->port);
      wskdat.Connect();
      if (WaitState(wskdat, SocketControl::kConnected)) return true;
    }
  }
  emit Error(QStringLiteral("Open DataConnection Failed."));
  return false;
}

// The results of ABOR and QUIT are ignored, as the connection is closed either way. With a silent
// server both waits run out, about 30 seconds at a limit of 15.
bool ftpCtrl::closeFTP() {
  fcABOR();
  wskdat.Close();
  if (wskctl.State() == SocketControl::kConnected) {
    sendLine(QStringLiteral("QUIT"));
    WaitReply(QStringLiteral("221"), QStringLiteral("200|220"), true);
  }
  wskctl.Close();
  emit fStateChanged(QStringLiteral("主连接已断开."));
  return false;
}

// --- sending a file --------------------------------------------------------------------------

bool ftpCtrl::closeDown(bool localMissing) {
  if (wskdat.State() != SocketControl::kClosed) wskdat.Close();
  if (localFile_.isOpen()) localFile_.close();
  if (localMissing) emit Error(QStringLiteral("File Not Exist."));
  emit fStateChanged(QStringLiteral("文件上传失败."));
  return false;
}

bool ftpCtrl::sendfile(const QString& LocalFile, const QString& RemoteFile, bool fResume) {
  bool localMissing = false;
  const auto fail = [&](const QString& message) {
    if (!message.isEmpty()) emit Error(message);
    return closeDown(localMissing);
  };
  const QString userCancel = QStringLiteral("User Cancel.");
  if (holdsLineEnd(RemoteFile)) {
    Variable::WriteLog(QStringLiteral("{ftpCtrl.sendfile} 远程文件名中含有换行符: %1"),
                       {QString(RemoteFile).replace(QChar(u'\0'), u' ').simplified()});
    return fail(kRequestError);
  }

  // Some servers refuse SIZE in ASCII mode, which would make every resume start over.
  const bool binary = fcTYPE(QStringLiteral("I"));
  qint64 start = 0;
  bool unreadable = false;
  const qint64 remote = remoteSize(RemoteFile, &unreadable);
  if (unreadable) {
    Variable::WriteLog(QStringLiteral("{ftpCtrl.sendfile} 无法读取文件大小: %1"), {RemoteFile});
    return fail(QString());
  }
  if (remote != 0 && remote != -1) {
    const QFileInfo local(LocalFile);
    if (!local.isFile()) {
      localMissing = !local.exists();
      return fail(QString());
    }
    const qint64 length = local.size();
    if (remote == length) return true;
    const auto decide = [this](RemoteFound found) {
      return remoteFileAsk_ ? remoteFileAsk_(found) : RemoteChoice::GiveUp;
    };
    if (remote > length) {
      // What the server holds cannot be a beginning of this file: there is nothing to resume.
      if (decide(RemoteFound::Larger) == RemoteChoice::GiveUp) return fail(userCancel);
    } else if (fResume) {
      start = remote;
    } else {
      switch (decide(RemoteFound::SameName)) {
        case RemoteChoice::Resume: start = remote; break;
        case RemoteChoice::GiveUp: return fail(userCancel);
        case RemoteChoice::Overwrite: break;
      }
    }
  }

  if (!fcMODE(QStringLiteral("S")) || !(binary || fcTYPE(QStringLiteral("I")))) return fail(kRequestError);
  if (!fcPASV()) return fail(QStringLiteral("ftp control error：DataConnection open failed.."));
  emit fStateChanged(QStringLiteral("数据连接成功."));
  if (start != 0 && !fcREST(start)) return fail(kRequestError);

  if (wskctl.State() != SocketControl::kConnected) return fail(kRequestError);
  if (!sendLine(QStringLiteral("STOR ") + RemoteFile)) return fail(kRequestError);
  // 125: the data connection is already open (some servers say so after PASV).
  const QString stor = waitCode(QStringLiteral("150|125|550"), QStringLiteral("200|220"), true);
  if (stor != QLatin1String("150") && stor != QLatin1String("125")) return fail(kRequestError);
  if (wskctl.State() != SocketControl::kConnected) {
    return fail(QStringLiteral("ftp control error：not an effective ftpconnection.."));
  }

  emit fStateChanged(QStringLiteral("上传文件..."));
  localFile_.setFileName(LocalFile);
  if (!QFileInfo(LocalFile).isFile() || !localFile_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    localMissing = !QFileInfo::exists(LocalFile);
    if (!localMissing) Variable::WriteLog(QStringLiteral("{ftpCtrl.sendfile} 无法读取本地文件: %1"), {LocalFile});
    return fail(QString());
  }
  const qint64 end = localFile_.size();
  if (start > end || !localFile_.seek(start)) return fail(QString());

  qint64 position = start;
  bool noopSent = false;
  QElapsedTimer sinceNoop;
  QElapsedTimer sendClock;
  ChunkYield yieldNow;
  // The file is read ahead in blocks of 64 KiB (a few reads instead of one per chunk); the
  // chunks handed to the socket are still of at most 2048 bytes, one at a time.
  QByteArray block;
  qsizetype blockAt = 0;
  while (position < end) {
    yieldNow();
    SendDone = false;
    if (wskctl.State() != SocketControl::kConnected || wskdat.State() != SocketControl::kConnected) {
      return fail(QStringLiteral("Connection Error."));
    }
    const qint64 size = std::min(kChunkBytes, end - position);
    if (blockAt == block.size()) {
      // Into the same buffer each time, not a new one per block.
      block.resize(std::min<qint64>(kReadBlockBytes, end - position));
      block.resize(std::max<qint64>(localFile_.read(block.data(), block.size()), 0));
      blockAt = 0;
    }
    if (block.size() - blockAt < size) {
      Variable::WriteLog(QStringLiteral("{ftpCtrl.sendfile} 读取本地文件失败: %1"), {LocalFile});
      return fail(QString());
    }
    wskdat.SendData(QByteArray::fromRawData(block.constData() + blockAt, size));
    blockAt += size;
    position += size;
    emit fSendProcess(position + 1);
    if (!SendDone) {
      sendClock.start();
      while (!SendDone) {
        if (limitPassed(sendClock.elapsed())) return fail(QString());
        EventWait::step();
      }
    }
    // The keep-alive's clock is looked at once a block: its period is minutes.
    if (position < end && (!noopSent || (blockAt == block.size() && sinceNoop.elapsed() >= kKeepAliveMs))) {
      wskctl.SendData(QStringLiteral("NOOP") + kCrLf);
      sinceNoop.start();
      noopSent = true;
    }
  }

  // The end of the data connection tells the server the file is complete.
  wskdat.Close();
  if (waitCode(QStringLiteral("226|425|426"), QStringLiteral("200|220"), true) != QLatin1String("226")) {
    return fail(QString());
  }
  localFile_.close();
  return true;
}
