/*
 * Drives SocketControl against a QTcpServer in the same process and checks its state, its signals
 * and the bytes that arrive. Both ends live on one event loop, so nothing moves at the peer unless
 * the test steps that loop, which waitUntil does until a condition holds. Events counts the
 * control's signals and peer is the server's end of the connection. The tests cover buffered
 * sending and its completion, closing from either side, and connection errors.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <functional>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "client/ftp/SocketControl.h"
#include "platform/Cp936.h"
#include "platform/EventWait.h"

namespace {

// Runs the event loop until pred holds or ms pass; the result of pred.
bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < ms) EventWait::step();
  // The condition is evaluated once more after the loop, so conditions that read from a socket
  // must collect what they read and bear an extra call.
  return pred();
}

// The counters change inside the call that emits the signal, so a test can tell whether a signal
// came before a function returned.
struct Events {
  int connected = 0;
  int arrivals = 0;
  int complete = 0;
  int closed = 0;
  QList<QPair<int, QString>> errors;

  explicit Events(SocketControl& s) {
    QObject::connect(&s, &SocketControl::Connected, [this] { ++connected; });
    QObject::connect(&s, &SocketControl::DataArrival, [this](qint64) { ++arrivals; });
    QObject::connect(&s, &SocketControl::SendComplete, [this] { ++complete; });
    QObject::connect(&s, &SocketControl::Closed, [this] { ++closed; });
    QObject::connect(&s, &SocketControl::Error, [this](int n, const QString& d) { errors.append({n, d}); });
  }
};

class FtpSocketControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Runs only when the event loop does, so peer is null for a while after a client has
    // connected.
    QObject::connect(&server, &QTcpServer::newConnection, [this] { peer = server.nextPendingConnection(); });
  }

  void connectControl(SocketControl& s) {
    s.setRemoteHost(QStringLiteral("127.0.0.1"));
    s.setRemotePort(server.serverPort());
    s.Connect();
    // Waits for both ends: the control can be connected before the server has handed out its
    // socket.
    ASSERT_TRUE(waitUntil([&] { return s.State() == SocketControl::kConnected && peer; }));
  }

  QTcpServer server;
  QPointer<QTcpSocket> peer;
};

TEST_F(FtpSocketControl, ConnectsSendsReceivesAndCloses) {
  SocketControl s;
  Events ev(s);
  EXPECT_EQ(s.State(), 0);
  connectControl(s);
  EXPECT_EQ(ev.connected, 1);
  EXPECT_EQ(s.RemoteHostIP(), QStringLiteral("127.0.0.1"));

  // Text goes out in code page 936 with nothing added; bytes unchanged.
  s.SendData(QStringLiteral("STOR 文件.txt"));
  // The length is given because the bytes include a zero, at which the constructor for plain C
  // strings would stop.
  s.SendData(QByteArray("\x00\xff\r\n", 4));
  const QByteArray expected = Cp936::encode(u"STOR 文件.txt") + QByteArray("\x00\xff\r\n", 4);
  QByteArray got;
  ASSERT_TRUE(waitUntil([&] {
    got += peer->readAll();
    return got.size() >= expected.size();
  }));
  EXPECT_EQ(got, expected);
  // One completion for each SendData, whether it was given text or bytes.
  EXPECT_EQ(ev.complete, 2);

  // GetData hands over everything since the last call, and replaces what it gave before.
  peer->write(Cp936::encode(u"220 你好"));
  peer->flush();
  ASSERT_TRUE(waitUntil([&] { return ev.arrivals >= 1; }));
  peer->write("\r\n");
  peer->flush();
  QString text;
  // The two writes may arrive together or apart, so the pieces are joined until the line end is
  // there.
  ASSERT_TRUE(waitUntil([&] {
    text += s.GetData();
    return text.endsWith(QStringLiteral("\r\n"));
  }));
  EXPECT_EQ(text, QStringLiteral("220 你好\r\n"));
  EXPECT_EQ(s.GetData(), QString());

  s.Close();
  EXPECT_EQ(s.State(), 0);
  EXPECT_EQ(s.RemoteHostIP(), QString());
  s.Close();                // harmless when closed
  EXPECT_EQ(ev.closed, 0);  // a close of our own is no event
  EXPECT_TRUE(ev.errors.isEmpty());
}

TEST_F(FtpSocketControl, SendCompleteComesBeforeSendDataReturnsWhenTheSystemTakesTheBytes) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  for (int i = 1; i <= 10; ++i) {
    s.SendData(QByteArray(2048, 'a'));
    EXPECT_EQ(ev.complete, i);  // no round of the event loop in between
  }
}

TEST_F(FtpSocketControl, SendCompleteWaitsUntilAFullBufferHasGone) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  // Far more than the system buffers hold while the peer reads nothing.
  const QByteArray big(64 * 1024 * 1024, 'b');
  // The system cannot take all 64 MiB at once, so SendData returns with bytes pending and no
  // completion. The signal comes once the peer has read enough for the rest to leave, and exactly
  // once for the whole block.
  s.SendData(big);
  EXPECT_EQ(ev.complete, 0);
  EXPECT_GT(s.bytesPending(), 0);
  qint64 read = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        read += peer->readAll().size();
        return ev.complete == 1;
      },
      30000));
  EXPECT_EQ(s.bytesPending(), 0);
  EXPECT_EQ(ev.complete, 1);
}

// What arrived before the peer closed can still be fetched afterwards, although the state is
// already 0.
TEST_F(FtpSocketControl, PeerCloseIsAnEndNotAnError) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  peer->write("221 bye\r\n");
  peer->disconnectFromHost();
  ASSERT_TRUE(waitUntil([&] { return ev.closed == 1; }));
  EXPECT_EQ(s.State(), 0);
  EXPECT_EQ(s.GetData(), QStringLiteral("221 bye\r\n"));
  EXPECT_TRUE(ev.errors.isEmpty());
  s.SendData(QStringLiteral("NOOP\r\n"));  // ignored when not connected
  EXPECT_EQ(ev.complete, 0);
}

TEST_F(FtpSocketControl, RefusedConnectionIsAnError) {
  // Read before close(), after which the server reports port 0. Nothing listens there any more, so
  // the connection is refused.
  const quint16 port = server.serverPort();
  server.close();
  SocketControl s;
  Events ev(s);
  s.setRemoteHost(QStringLiteral("127.0.0.1"));
  s.setRemotePort(port);
  s.Connect();
  ASSERT_TRUE(waitUntil([&] { return !ev.errors.isEmpty(); }));
  EXPECT_EQ(ev.errors.first().first, 10061);
  EXPECT_EQ(ev.errors.first().second, QStringLiteral("Connection refused"));
  // Waited for separately, since the error may be reported before the state is back to 0.
  EXPECT_TRUE(waitUntil([&] { return s.State() == 0; }));
  EXPECT_EQ(ev.connected, 0);
}

// 70000 does not fit into 16 bits. The error comes from within Connect, so the test needs no event
// loop round.
TEST_F(FtpSocketControl, PortOutOfRangeIsAnError) {
  SocketControl s;
  Events ev(s);
  s.setRemoteHost(QStringLiteral("127.0.0.1"));
  s.setRemotePort(70000);
  s.Connect();
  ASSERT_EQ(ev.errors.size(), 1);
  EXPECT_EQ(ev.errors.first().first, 10049);
  EXPECT_EQ(s.State(), 0);
}

// Ten chunks, 20480 bytes, stay in the control's buffer. Close sets the state to 0 at once, while
// the bytes reach the peer only as the event loop runs on.
TEST_F(FtpSocketControl, SmallSendsAreBufferedAndAClosedControlStillDeliversThem) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  QByteArray sent;
  for (int i = 0; i < 10; ++i) {
    const QByteArray chunk(2048, char('a' + i));
    s.SendData(chunk);
    sent += chunk;
    // Each chunk is complete once it is in the buffer: before SendData returns.
    EXPECT_EQ(ev.complete, i + 1);
  }
  EXPECT_EQ(s.bytesPending(), sent.size());
  s.Close();
  EXPECT_EQ(s.State(), 0);
  QByteArray got;
  ASSERT_TRUE(waitUntil([&] {
    got += peer->readAll();
    // Ends when the peer sees the close, or when more arrives than was sent, which the comparison
    // below would then show.
    return peer->state() != QAbstractSocket::ConnectedState || got.size() > sent.size();
  }));
  got += peer->readAll();
  EXPECT_EQ(got, sent);
  EXPECT_EQ(ev.closed, 0);
  EXPECT_TRUE(ev.errors.isEmpty());
}

TEST_F(FtpSocketControl, AFullBufferGoesOutInOneWriteAndCompletesWhenTaken) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  // Comes out even only if kSendBufferBytes is a multiple of 2048; otherwise the last chunk would
  // leave the buffer short of full and bytes pending.
  const int chunks = int(SocketControl::kSendBufferBytes / 2048);
  for (int i = 0; i < chunks; ++i) s.SendData(QByteArray(2048, 'x'));
  EXPECT_EQ(ev.complete, chunks);
  EXPECT_EQ(s.bytesPending(), 0);  // the system had room for all of it
  QByteArray got;
  ASSERT_TRUE(waitUntil([&] {
    got += peer->readAll();
    return got.size() >= SocketControl::kSendBufferBytes;
  }));
  EXPECT_EQ(got, QByteArray(SocketControl::kSendBufferBytes, 'x'));
}

TEST_F(FtpSocketControl, AResetDuringASendIsError10054NotAnEnd) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  s.SendData(QByteArray(4096, 'r'));
  // The peer must have received something first, so that the reset hits a connection in use.
  ASSERT_TRUE(waitUntil([&] { return peer->bytesAvailable() > 0; }));
  // The peer resets: a close with lingering off sends RST instead of FIN.
  const linger hard{1, 0};
  ASSERT_EQ(::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
  peer->abort();
  // The sender goes on, one chunk per completion, as the FTP upload does.
  bool owed = false;
  QObject::connect(&s, &SocketControl::SendComplete, [&] { owed = false; });
  ASSERT_TRUE(waitUntil([&] {
    if (!owed && s.State() == SocketControl::kConnected) {
      // Set before SendData, because SendComplete can arrive inside that call; set afterwards, it
      // would overwrite the completion and no further chunk would go out.
      owed = true;
      s.SendData(QByteArray(2048, 'r'));
    }
    return !ev.errors.isEmpty() || ev.closed > 0;
  }));
  ASSERT_EQ(ev.errors.size(), 1);
  EXPECT_EQ(ev.errors.first().first, 10054);
  EXPECT_EQ(ev.errors.first().second, QStringLiteral("Connection reset by peer"));
  // The reset must be told once, as an error, and not a second time as a close.
  EXPECT_EQ(ev.closed, 0);
  EXPECT_EQ(s.State(), 0);
}

// The counterpart to the reset: the peer has received everything and ends the connection normally,
// so Closed is the only signal expected.
TEST_F(FtpSocketControl, AnOrderlyEndWhileIdleIsClosed) {
  SocketControl s;
  Events ev(s);
  connectControl(s);
  s.SendData(QByteArray("NOOP\r\n"));
  ASSERT_TRUE(waitUntil([&] { return peer->bytesAvailable() > 0; }));
  peer->disconnectFromHost();
  ASSERT_TRUE(waitUntil([&] { return ev.closed > 0 || !ev.errors.isEmpty(); }));
  EXPECT_EQ(ev.closed, 1);
  EXPECT_TRUE(ev.errors.isEmpty());
}

}  // namespace
