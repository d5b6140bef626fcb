// ftpCtrl against real servers on 127.0.0.1 (pyftpdlib and vsftpd, started once for the test run
// by the ftpservers fixture). Every case works in a folder of its own on the server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include "client/ftp/ftpCtrl.h"
#include "client/tasks/RemoteFileQuestion.h"
#include "tests/ftp/FtpTestData.h"
#include "tests/ftp/FtpServers.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace FtpTestData;

const QString S = QStringLiteral("S:");
const QString E = QStringLiteral("E:");

QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// Keeps both kinds of message in one list, so that a test can check their order across signals.
// The lambdas capture this, so a Recorder must not be copied or moved once it is constructed.
struct Recorder {
  QStringList all;  // "S:" states, "E:" errors, in order
  QList<qint64> progress;

  explicit Recorder(ftpCtrl& ftp) {
    QObject::connect(&ftp, &ftpCtrl::Error, [this](const QString& t) { all << E + t; });
    QObject::connect(&ftp, &ftpCtrl::fStateChanged, [this](const QString& t) { all << S + t; });
    QObject::connect(&ftp, &ftpCtrl::fSendProcess, [this](qint64 n) { progress << n; });
  }
  void clear() {
    all.clear();
    progress.clear();
  }
};

// The parameter is the server's name. A test body starts with a loaded server and an empty folder
// on it, but with ftp not yet connected: the test calls login, or configure and ftpConnect. rec
// has to be declared after ftp, because it is initialised from it.
class FtpRealServer : public ::testing::TestWithParam<const char*> {
 protected:
  // A skip reason that contains "not running" fails the test; any other reason skips it. Both
  // macros return from SetUp, so the folder is made only when the server can be used, and the test
  // body does not run.
  void SetUp() override {
    ftp.setRemoteFileAsk(&RemoteFileQuestion::ask);
    server = FtpServer::load(QString::fromLatin1(GetParam()));
    if (!server.skipReason.isEmpty()) {
      if (server.skipReason.contains(QLatin1String("not running"))) FAIL() << server.skipReason.toStdString();
      GTEST_SKIP() << server.skipReason.toStdString();
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name of a parameterised test ends in "/" and the parameter, which would add a folder
    // level, so only the part before it is used. In process 4242, "NewUpload/vsftpd" gives
    // "NewUpload-4242"; the process id keeps separate runs apart.
    remoteFolder =
        QString::fromLatin1(info->name()).section(u'/', 0, 0) + QLatin1Char('-') + QString::number(::getpid());
    server.makeFolder(remoteFolder);
  }

  void configure(ftpCtrl& f) const {
    f.setftphost(QStringLiteral("127.0.0.1"));
    f.setftpport(server.port);
    f.setftpuser(server.user);
    f.setftppassword(server.password);
  }
  // Connects and logs in as the upload run does, and forgets what that told.
  void login(ftpCtrl& f, Recorder& r) const {
    // ASSERT_TRUE needs a function returning void, and on failure it leaves login only, not the
    // calling test.
    configure(f);
    ASSERT_TRUE(f.ftpConnect());
    f.fcMKD(remoteFolder);  // exists already: refused, as for every later task of a user
    r.clear();
  }
  QString remote(const QString& name) const { return remoteFolder + QLatin1Char('/') + name; }
  // Without a name, each call writes to the same path, so a test that needs two local files at
  // once has to name them.
  QString localFile(const QByteArray& content, const QString& name = QStringLiteral("local.bin")) {
    folder.write(name, content);
    return folder.file(name);
  }
  QByteArray onServer(const QString& name) const { return server.readFile(remote(name)); }

  FtpServer server;
  QString remoteFolder;
  TestFolder folder;
  ScriptedFrontend ui;
  ftpCtrl ftp;
  Recorder rec{ftp};
};

TEST_P(FtpRealServer, LoginAndClose) {
  configure(ftp);
  EXPECT_TRUE(ftp.ftpConnect());
  EXPECT_EQ(ftp.fcPWD(), QStringLiteral("/"));
  // closeFTP returns false here although the session does end; the sign of the close is the
  // kClosed state.
  EXPECT_FALSE(ftp.closeFTP());
  EXPECT_EQ(rec.all, (QStringList{S + kConnecting, S + kConnected, S + kClosed}));
}

// The connection itself succeeds and only the login is refused. That must give one error after
// kConnecting, and no kConnected state.
TEST_P(FtpRealServer, WrongPassword) {
  configure(ftp);
  ftp.setftppassword(QStringLiteral("not-the-password"));
  EXPECT_FALSE(ftp.ftpConnect());
  EXPECT_EQ(rec.all, (QStringList{S + kConnecting, E + QStringLiteral("ftpconnection generate an Error!")}));
}

// The refused second call shows in the return value only. It adds no state and no error, so a
// folder that is already there does not disturb an upload.
TEST_P(FtpRealServer, MkdOfAnExistingFolder) {
  login(ftp, rec);
  EXPECT_TRUE(ftp.fcMKD(remote(QStringLiteral("sub"))));
  EXPECT_FALSE(ftp.fcMKD(remote(QStringLiteral("sub"))));
  EXPECT_TRUE(QFileInfo(server.diskPath(remote(QStringLiteral("sub")))).isDir());
  EXPECT_TRUE(rec.all.isEmpty());
}

// The file has 307217 bytes: 150 chunks of 2048 and a last one of 17, so 151 progress values. Each
// value is the number of bytes handed over so far plus one, which makes the first 2049 and the
// last 307218.
TEST_P(FtpRealServer, NewUpload) {
  const QByteArray content = randomBytes(300 * 1024 + 17, 1);
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("new.bin")), false));
  // Hashes are compared instead of the contents, so that a mismatch does not print hundreds of
  // kilobytes.
  EXPECT_EQ(md5(onServer(QStringLiteral("new.bin"))), md5(content));
  EXPECT_EQ(rec.all, (QStringList{S + kDataConnected, S + kUploading}));
  ASSERT_EQ(rec.progress.size(), (content.size() + 2047) / 2048);
  EXPECT_EQ(rec.progress.first(), 2049);
  EXPECT_EQ(rec.progress.last(), content.size() + 1);
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_FALSE(ftp.closeFTP());
  EXPECT_EQ(rec.all.last(), S + kClosed);
}

// One byte more than a chunk: the first chunk ends at 2048 and the second holds a single byte, so
// progress is 2049 and then 2050.
TEST_P(FtpRealServer, ChunkValues) {
  const QByteArray content = randomBytes(2049, 2);
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("c.bin")), false));
  EXPECT_EQ(rec.progress, (QList<qint64>{2049, 2050}));
  EXPECT_EQ(onServer(QStringLiteral("c.bin")), content);
}

// An empty file still opens the data connection and creates the file on the server. With no chunk
// to send there is no progress value.
TEST_P(FtpRealServer, ZeroByteFile) {
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(QByteArray()), remote(QStringLiteral("zero.bin")), false));
  EXPECT_TRUE(QFileInfo(server.diskPath(remote(QStringLiteral("zero.bin")))).isFile());
  EXPECT_EQ(QFileInfo(server.diskPath(remote(QStringLiteral("zero.bin")))).size(), 0);
  EXPECT_TRUE(rec.progress.isEmpty());
  EXPECT_EQ(rec.all, (QStringList{S + kDataConnected, S + kUploading}));
}

// Only the sizes are compared. The remote file has other bytes of the same length, so finding them
// unchanged proves that nothing was sent; no data connection is even opened.
TEST_P(FtpRealServer, EqualSizeSendsNothing) {
  const QByteArray content = randomBytes(10000, 3);
  const QByteArray other = randomBytes(10000, 4);
  server.putFile(remote(QStringLiteral("same.bin")), other);
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("same.bin")), false));
  EXPECT_TRUE(rec.all.isEmpty());
  EXPECT_TRUE(rec.progress.isEmpty());
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(onServer(QStringLiteral("same.bin")), other);
}

// With true as the third argument a smaller remote file is continued without a question. Progress
// counts from the start of the file, so the first value is 123457 + 2048 + 1 = 125506.
TEST_P(FtpRealServer, ResumeOfAPartialRemoteFile) {
  const QByteArray content = randomBytes(500 * 1024 + 5, 5);
  const qsizetype partial = 123457;
  server.putFile(remote(QStringLiteral("part.bin")), content.left(partial));
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("part.bin")), true));
  EXPECT_EQ(md5(onServer(QStringLiteral("part.bin"))), md5(content));
  ASSERT_FALSE(rec.progress.isEmpty());
  EXPECT_EQ(rec.progress.first(), partial + 2048 + 1);
  EXPECT_EQ(rec.progress.last(), content.size() + 1);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// 4000 bytes are left to send: a chunk of 2048 ends at 3048 and one of 1952 ends at 5000, each
// reported plus one.
TEST_P(FtpRealServer, ResumeThousandOfFiveThousand) {
  const QByteArray content = randomBytes(5000, 6);
  server.putFile(remote(QStringLiteral("r.bin")), content.left(1000));
  login(ftp, rec);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("r.bin")), true));
  EXPECT_EQ(rec.progress, (QList<qint64>{3049, 5001}));
  EXPECT_EQ(onServer(QStringLiteral("r.bin")), content);
}

// With false as the third argument a smaller remote file leads to a question, and No means
// continue. The result is the 1200 foreign bytes followed by the local bytes from offset 1200,
// 9000 in all.
TEST_P(FtpRealServer, SmallerRemoteAnsweredNoResumes) {
  const QByteArray content = randomBytes(9000, 7);
  const QByteArray theirs = randomBytes(1200, 8);  // not the local bytes: shows where resume starts
  server.putFile(remote(QStringLiteral("s.bin")), theirs);
  login(ftp, rec);
  ui.answerNext(MsgAnswer::No);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("s.bin")), false));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes.first().text, ftpCtrl::kSameNameQuestion);
  EXPECT_EQ(onServer(QStringLiteral("s.bin")), theirs + content.mid(1200));
}

// Both answers are tried on one login, so this also shows that a cancelled upload leaves the
// session usable.
TEST_P(FtpRealServer, LargerRemoteOverwriteOrCancel) {
  const QByteArray content = randomBytes(7000, 9);
  const QByteArray theirs = randomBytes(20000, 10);
  server.putFile(remote(QStringLiteral("l.bin")), theirs);
  login(ftp, rec);

  ui.answerNext(MsgAnswer::Cancel);
  EXPECT_FALSE(ftp.sendfile(localFile(content), remote(QStringLiteral("l.bin")), false));
  EXPECT_EQ(rec.all, (QStringList{E + QStringLiteral("User Cancel."), S + kFailed}));
  EXPECT_EQ(onServer(QStringLiteral("l.bin")), theirs);

  rec.clear();
  ui.answerNext(MsgAnswer::Ok);
  EXPECT_TRUE(ftp.sendfile(localFile(content), remote(QStringLiteral("l.bin")), false));
  // Equality also proves that nothing of the old 20000 bytes remains behind the new 7000.
  EXPECT_EQ(onServer(QStringLiteral("l.bin")), content);
  // rec.clear() does not touch ui.boxes, so the question from the cancelled attempt is counted
  // too.
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_EQ(ui.boxes.last().text, ftpCtrl::kRemoteLargerQuestion);
  EXPECT_EQ(ui.boxes.last().title, QStringLiteral("VELTRO"));
}

TEST_P(FtpRealServer, StopDuringATransferThenResume) {
  const QByteArray content = randomBytes(8 * 1024 * 1024, 11);
  const QString local = localFile(content);
  login(ftp, rec);
  ftp.setTimeout(2);
  bool stopped = false;
  QObject::connect(&ftp, &ftpCtrl::fSendProcess, &ftp, [&](qint64 n) {
    if (n > 1024 * 1024 && !stopped) {
      stopped = true;
      // The close runs from the event loop, not inside the progress signal, just as a click would
      // arrive. The stopped flag keeps later chunks from scheduling it again.
      QTimer::singleShot(0, &ftp, [&] { ftp.closeFTP(); });  // the stop button
    }
  });
  EXPECT_FALSE(ftp.sendfile(local, remote(QStringLiteral("stop.bin")), false));
  ASSERT_TRUE(stopped);
  ASSERT_GE(rec.all.size(), 3);
  EXPECT_EQ(rec.all.mid(0, 2), (QStringList{S + kDataConnected, S + kUploading}));
  // The place of kClosed among the later entries is left open; only the first two and the last are
  // fixed.
  EXPECT_TRUE(rec.all.contains(S + kClosed));
  EXPECT_EQ(rec.all.last(), S + kFailed);
  EXPECT_LT(rec.progress.last(), content.size() + 1);

  // The next run resumes from what the server kept.
  ftpCtrl again;
  Recorder rec2(again);
  login(again, rec2);
  const qint64 kept = QFileInfo(server.diskPath(remote(QStringLiteral("stop.bin")))).size();
  EXPECT_LT(kept, content.size());
  EXPECT_TRUE(again.sendfile(local, remote(QStringLiteral("stop.bin")), true));
  EXPECT_EQ(md5(onServer(QStringLiteral("stop.bin"))), md5(content));
  // When the server kept nothing, the upload starts afresh and this check does not apply.
  // Otherwise the first chunk ends 2048 bytes after the kept part, or at the end of the file if
  // less than a chunk is left.
  if (kept > 0) { EXPECT_EQ(rec2.progress.first(), qMin<qint64>(kept + 2048, content.size()) + 1); }
}

// Unlike a stop, the end comes from the server's side. The file is large enough that the transfer
// is still under way when 4 MiB have reached the server's disk.
TEST_P(FtpRealServer, ServerKilledMidTransferThenResumedRunCompletes) {
  const QByteArray content = randomBytes(32 * 1024 * 1024, 12);
  const QString local = localFile(content);
  const QString onDisk = server.diskPath(remote(QStringLiteral("kill.bin")));
  login(ftp, rec);
  ftp.setTimeout(3);
  int killed = 0;
  // The size on disk is checked at each chunk until killSessionsTo reports a killed process; after
  // that the handler does nothing, so the count stays that of the successful call.
  QObject::connect(&ftp, &ftpCtrl::fSendProcess, &ftp, [&](qint64) {
    // Once the server has written 4 MiB, its session dies.
    if (killed == 0 && QFileInfo(onDisk).size() >= 4 * 1024 * 1024) killed = killSessionsTo(server.port);
  });
  EXPECT_FALSE(ftp.sendfile(local, remote(QStringLiteral("kill.bin")), false));
  ASSERT_GT(killed, 0) << "the server never wrote 4 MiB during the transfer";
  EXPECT_EQ(rec.all.last(), S + kFailed);
  ftp.closeFTP();

  // Measured once the failed session is closed and before the next run adds to the file, since the
  // expected first progress value below depends on it.
  const qint64 kept = QFileInfo(onDisk).size();
  EXPECT_GE(kept, 4 * 1024 * 1024);
  EXPECT_LT(kept, content.size());
  ftpCtrl again;
  Recorder rec2(again);
  login(again, rec2);
  EXPECT_TRUE(again.sendfile(local, remote(QStringLiteral("kill.bin")), true));
  EXPECT_EQ(md5(onServer(QStringLiteral("kill.bin"))), md5(content));
  ASSERT_FALSE(rec2.progress.isEmpty());
  // If exactly 4 MiB were kept, this would be 4194304 + 2048 + 1 = 4196353.
  EXPECT_EQ(rec2.progress.first(), kept + 2048 + 1);
}

TEST_P(FtpRealServer, StopWhileChunksAreBufferedEndsAtOnceAndTheResumeIsExact) {
  const QByteArray content = randomBytes(4 * 1024 * 1024 + 777, 13);
  const QString local = localFile(content);
  login(ftp, rec);
  ftp.setTimeout(2);
  // Five chunks past a 64 KiB boundary, the last chunks handed over are still in the socket
  // control's buffer, not with the system: the stop comes right then.
  const qint64 stopAt = 1024 * 1024 + 5 * 2048 + 1;
  QObject::connect(&ftp, &ftpCtrl::fSendProcess, &ftp, [&](qint64 n) {
    // Called directly inside the progress signal, so sendfile finds the connection closed as soon
    // as the handler returns.
    if (n == stopAt) ftp.closeFTP();  // the stop button
  });
  EXPECT_FALSE(ftp.sendfile(local, remote(QStringLiteral("buffered.bin")), false));
  // Not one more chunk after the stop.
  ASSERT_FALSE(rec.progress.isEmpty());
  EXPECT_EQ(rec.progress.last(), stopAt);
  EXPECT_EQ(rec.all.last(), S + kFailed);

  ftpCtrl again;
  Recorder rec2(again);
  login(again, rec2);
  EXPECT_TRUE(again.sendfile(local, remote(QStringLiteral("buffered.bin")), true));
  // A resume that started anywhere but at the true end of the server's file would lose or repeat
  // bytes, and the hashes would differ.
  EXPECT_EQ(md5(onServer(QStringLiteral("buffered.bin"))), md5(content));
}

// Each string is both the argument of FtpServer::load and the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, FtpRealServer, ::testing::Values("pyftpdlib", "vsftpd"),
                         [](const auto& instance) { return std::string(instance.param); });

}  // namespace
