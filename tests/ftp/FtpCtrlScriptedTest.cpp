// ftpCtrl against a scripted server of our own: the exact commands, events and texts, and the
// replies no real server sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include "client/ftp/ftpCtrl.h"
#include "tests/ftp/FtpTestData.h"
#include "client/state/Variable.h"
#include "client/tasks/RemoteFileQuestion.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace FtpTestData;

using Piece = ScriptedFtpServer::Piece;
using Answer = ScriptedFtpServer::Answer;

// These texts are compared letter for letter, so the full-width colon and the two dots that end
// kDataFailed are part of them.
const QString kNotEffective = QStringLiteral("ftp control error：not an effective ftpconnection.");
const QString kDataFailed = QStringLiteral("ftp control error：DataConnection open failed..");
const QString kRequestError = QStringLiteral("ftpcommand request error.");
const QString kLoginError = QStringLiteral("ftpconnection generate an Error!");

// Everything an ftpCtrl tells, in order.
struct Recorder {
  // The first three lists hold one kind of signal each, with its value. The list named all
  // interleaves the kinds with the prefixes "E:" and "S:", so a test can check their order across
  // kinds.
  QStringList errors;
  QStringList states;
  QList<qint64> progress;
  QStringList all;

  // The lambdas keep a pointer to this object, so a Recorder has to stay at one address for as
  // long as the ftpCtrl signals.
  explicit Recorder(ftpCtrl& ftp) {
    QObject::connect(&ftp, &ftpCtrl::Error, [this](const QString& t) {
      errors << t;
      all << QStringLiteral("E:") + t;
    });
    QObject::connect(&ftp, &ftpCtrl::fStateChanged, [this](const QString& t) {
      states << t;
      all << QStringLiteral("S:") + t;
    });
    QObject::connect(&ftp, &ftpCtrl::fSendProcess, [this](qint64 n) {
      progress << n;
      // Entered without the number, so a test that does not care about progress can strip these
      // entries with a single removeAll.
      all << QStringLiteral("P");
    });
  }
  void clear() {
    errors.clear();
    states.clear();
    progress.clear();
    all.clear();
  }
};

// Joins one client, one scripted server and a recorder. A test scripts replies with server.on,
// connects through configure or login, acts, and then compares what the server received in
// server.commands with what the client told in rec.
class FtpCtrlScripted : public ::testing::Test {
 protected:
  // The upload's questions about a file the server already holds, put to the scripted user.
  FtpCtrlScripted() { ftp.setRemoteFileAsk(&RemoteFileQuestion::ask); }

  // Fills in all four settings that ftpConnect insists on, without connecting. A test that wants a
  // wrong value sets it after this call.
  void configure() {
    ftp.setftphost(QStringLiteral("127.0.0.1"));
    ftp.setftpport(server.port());
    ftp.setftpuser(server.user());
    ftp.setftppassword(server.password());
  }
  // Logs in and forgets what that told, so a test sees only its own part.
  void login() {
    configure();
    // Fatal only for this helper: if the login fails, login returns early and the body of the test
    // still runs on.
    ASSERT_TRUE(ftp.ftpConnect());
    rec.clear();
    server.commands.clear();
  }
  QString localFile(const QByteArray& content, const QString& name = QStringLiteral("local.bin")) {
    folder.write(name, content);
    return folder.file(name);
  }
  // The commands after the login, without the keep-alives.
  QStringList commandsWithoutNoop() const {
    QStringList out = server.commands;
    // removeAll compares whole strings. The upload's keep-alive arrives as "NOOP", while fcNOOP
    // sends "NOOP " with a trailing space, so an explicit call stays in the list.
    out.removeAll(QStringLiteral("NOOP"));
    return out;
  }

  // Declaration order matters: rec connects to ftp and so must follow it, and ftp is destroyed
  // before the server and the folder it works with.
  TestFolder folder;
  ScriptedFrontend ui;
  ScriptedFtpServer server;
  ftpCtrl ftp;
  Recorder rec{ftp};
};

// --- connecting and logging in ---------------------------------------------------------------

TEST_F(FtpCtrlScripted, StartsWithFifteenSecondsAndNoSettings) {
  EXPECT_EQ(ftp.TimeoutSec(), 15);
  ftp.setTimeout(10);
  EXPECT_EQ(ftp.TimeoutSec(), 10);
  EXPECT_FALSE(ftp.ftpConnect());
  EXPECT_EQ(rec.errors, QStringList{QStringLiteral("Optional value unset!")});
}

TEST_F(FtpCtrlScripted, AnyMissingSettingRefusesWithoutConnecting) {
  // Each round leaves out a different setting and uses a fresh ftpCtrl, so nothing set in an
  // earlier round can fill the gap. No state text may come before the error, since the refusal
  // precedes any attempt to connect.
  for (int missing = 0; missing < 4; ++missing) {
    ftpCtrl f;
    Recorder r(f);
    if (missing != 0) f.setftphost(QStringLiteral("127.0.0.1"));
    if (missing != 1) f.setftpport(server.port());
    if (missing != 2) f.setftpuser(server.user());
    if (missing != 3) f.setftppassword(server.password());
    EXPECT_FALSE(f.ftpConnect()) << missing;
    EXPECT_EQ(r.all, QStringList{QStringLiteral("E:Optional value unset!")}) << missing;
  }
  EXPECT_TRUE(server.commands.isEmpty());
}

TEST_F(FtpCtrlScripted, LoginSendsUserAndPass) {
  configure();
  EXPECT_TRUE(ftp.ftpConnect());
  EXPECT_EQ(server.commands, (QStringList{QStringLiteral("USER tester"), QStringLiteral("PASS secret")}));
  EXPECT_EQ(rec.all, (QStringList{QStringLiteral("S:") + kConnecting, QStringLiteral("S:") + kConnected}));
}

TEST_F(FtpCtrlScripted, FtpPasswordNeverReachesTheLog) {
  // Setting the password is enough for the log to mask it; no connection is made in this test.
  ftp.setftppassword(QStringLiteral("ftp-pass-7731"));
  Variable::WriteLog(QStringLiteral("{test} PASS ftp-pass-7731"));
  const QStringList logs = QDir(folder.file(QStringLiteral("Log"))).entryList(QDir::Files);
  // Fatal, because first() below needs a non-empty list.
  ASSERT_EQ(logs.size(), 1);
  const QByteArray log = folder.read(QStringLiteral("Log/") + logs.first());
  EXPECT_FALSE(log.contains("ftp-pass-7731"));
  EXPECT_TRUE(log.contains("PASS ******"));
}

TEST_F(FtpCtrlScripted, WrongPasswordFailsAtOnceAndKeepsTheConnection) {
  configure();
  // Set after configure, which would otherwise put the right password back.
  ftp.setftppassword(QStringLiteral("wrong"));
  EXPECT_FALSE(ftp.ftpConnect());
  EXPECT_EQ(rec.all, (QStringList{QStringLiteral("S:") + kConnecting, QStringLiteral("E:") + kLoginError}));
  // The control connection stays open: the next command gets the server's answer.
  EXPECT_TRUE(ftp.fcNOOP());
}

TEST_F(FtpCtrlScripted, UserAnsweredWith230NeedsNoPassword) {
  // A 230 in answer to USER completes the login, so PASS must not follow.
  server.on("USER", ScriptedFtpServer::says("230 No password needed.\r\n"));
  configure();
  EXPECT_TRUE(ftp.ftpConnect());
  EXPECT_EQ(server.commands, QStringList{QStringLiteral("USER tester")});
  EXPECT_EQ(rec.states, (QStringList{kConnecting, kConnected}));
}

// Servers that answer badly, or not at all: false after the limit, never a hang, never a crash.
struct BadLogin {
  // An answer without pieces means that the server stays silent.
  const char* name;
  const char* verb;  // "" for the greeting
  Answer answer;
};

// gtest picks this up by name and prints the case's name in its messages instead of the raw bytes
// of the struct.
void PrintTo(const BadLogin& c, std::ostream* os) { *os << c.name; }

class FtpCtrlBadLogin : public FtpCtrlScripted, public ::testing::WithParamInterface<BadLogin> {};

TEST_P(FtpCtrlBadLogin, FailsWithinTheLimit) {
  const BadLogin& c = GetParam();
  if (QByteArray(c.verb).isEmpty()) {
    server.setGreeting(c.answer);
  } else {
    server.on(c.verb, c.answer);
  }
  configure();
  // The silent cases run into the limit, so it is kept at one second.
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.ftpConnect());
  // All the cases end with the same two entries, whatever the server did wrong, and none of them
  // reports kConnected.
  EXPECT_EQ(rec.all, (QStringList{QStringLiteral("S:") + kConnecting, QStringLiteral("E:") + kLoginError}));
}

// A piece flagged true closes the connection, so "22" or "23" followed by it leaves half a reply
// code behind. The lambda turns the names into test names, which gtest allows to hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpCtrlBadLogin,
    ::testing::Values(BadLogin{"silent", "", {}},
                      BadLogin{"junk_greeting", "", ScriptedFtpServer::says("\x01\x02 garbage \xff\r\nmore junk\r\n")},
                      BadLogin{"closes_mid_greeting", "", {Piece{"22"}, Piece{"", 0, true}}},
                      BadLogin{"busy_421", "", ScriptedFtpServer::says("421 Too many users.\r\n")},
                      BadLogin{"silent_after_user", "USER", {}},
                      BadLogin{"user_refused_530", "USER", ScriptedFtpServer::says("530 Not allowed.\r\n")},
                      BadLogin{"closes_mid_pass_reply", "PASS", {Piece{"23"}, Piece{"", 0, true}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(FtpCtrlScripted, RefusedConnectionReportsTheSocketError) {
  QTcpServer closed;
  // Port 0 lets the system choose a free port. Closing the listener again leaves a port number
  // that nothing listens on.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  configure();
  ftp.setftpport(port);
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.ftpConnect());
  // The socket's own error comes first and the general login error after it. 10061 is the Winsock
  // code for a refused connection.
  EXPECT_EQ(rec.all, (QStringList{QStringLiteral("S:") + kConnecting,
                                  QStringLiteral("E:WinSocket Error：Connection refused(10061)."),
                                  QStringLiteral("E:") + kLoginError}));
}

// Replies that arrive in pieces are judged whole.
TEST_F(FtpCtrlScripted, RepliesSplitAcrossSegmentsAreJudgedWhole) {
  // In a multi-line reply "220-" announces more lines, and the line with a space after the code
  // ends it. The cuts fall inside a line end, a reply code and a number: reading "213 50" too
  // early would give 50 instead of 5000.
  server.setGreeting({Piece{"220-Welcome"}, Piece{"\r\n220-", 30}, Piece{"second line\r\n220 ready\r\n", 30}});
  server.on("USER", {Piece{"33"}, Piece{"1 Password required.\r\n", 30}});
  server.on("PASS", {Piece{"230-Hello\r\n"}, Piece{"230 Logged in.\r\n", 30}});
  server.on("SIZE", {Piece{"213 50"}, Piece{"00\r\n", 30}});
  configure();
  ASSERT_TRUE(ftp.ftpConnect());
  EXPECT_EQ(ftp.fcsize(QStringLiteral("f")), 5000);
  EXPECT_TRUE(rec.errors.isEmpty());
}

// --- the commands ----------------------------------------------------------------------------

TEST_F(FtpCtrlScripted, CommandsWithoutAConnectionSendNothing) {
  // All of these fail without an error text or a state change. fcPWD returns text, so its failure
  // is the word "False".
  EXPECT_FALSE(ftp.fcMKD(QStringLiteral("d")));
  EXPECT_FALSE(ftp.fcDELE(QStringLiteral("f")));
  EXPECT_FALSE(ftp.fcABOR());
  EXPECT_FALSE(ftp.fcCWD(QStringLiteral("d")));
  EXPECT_FALSE(ftp.fcCDUP());
  EXPECT_FALSE(ftp.fcNOOP());
  EXPECT_FALSE(ftp.fcReNameFile(QStringLiteral("a"), QStringLiteral("b")));
  EXPECT_EQ(ftp.fcPWD(), QStringLiteral("False"));
  EXPECT_FALSE(ftp.fcRMD(QStringLiteral("d")));
  EXPECT_TRUE(rec.all.isEmpty());
  // SIZE is the one that says why.
  EXPECT_EQ(ftp.fcsize(QStringLiteral("f")), -1);
  EXPECT_EQ(rec.errors, QStringList{kNotEffective});
  EXPECT_TRUE(server.commands.isEmpty());
}

TEST_F(FtpCtrlScripted, CommandLinesAndTheirResults) {
  // MKD, NOOP and ABOR are not scripted here and get the server's built-in answers, which depend
  // on what it already holds.
  server.on("DELE", ScriptedFtpServer::says("250 Deleted.\r\n"));
  server.on("CWD", ScriptedFtpServer::says("250 Okay.\r\n"));
  server.on("CDUP", ScriptedFtpServer::says("250 Okay.\r\n"));
  server.on("RNFR", ScriptedFtpServer::says("350 Ready for RNTO.\r\n"));
  server.on("RNTO", ScriptedFtpServer::says("250 Renamed.\r\n"));
  server.on("RMD", ScriptedFtpServer::says("250 Removed.\r\n"));
  server.on("PWD", ScriptedFtpServer::says("257 \"/dir/sub\" is the \"current\" folder.\r\n"));
  login();
  EXPECT_TRUE(ftp.fcMKD(QStringLiteral("user")));
  EXPECT_FALSE(ftp.fcMKD(QStringLiteral("user")));  // exists: 550
  EXPECT_TRUE(ftp.fcDELE(QStringLiteral("a b.txt")));
  EXPECT_TRUE(ftp.fcCWD(QStringLiteral("user")));
  EXPECT_TRUE(ftp.fcCDUP());
  EXPECT_TRUE(ftp.fcNOOP());
  EXPECT_TRUE(ftp.fcReNameFile(QStringLiteral("old"), QStringLiteral("new")));
  // The text runs from the first quote in the reply to the last one, so the quotes in between stay
  // in the result.
  EXPECT_EQ(ftp.fcPWD(), QStringLiteral("/dir/sub\" is the \"current"));
  EXPECT_TRUE(ftp.fcRMD(QStringLiteral("user")));
  EXPECT_TRUE(ftp.fcABOR());  // 225: nothing to abort
  // A verb without an argument is sent with its separating space, as in "CDUP ". The rename
  // accounts for two lines, RNFR and RNTO.
  EXPECT_EQ(server.commands,
            (QStringList{QStringLiteral("MKD user"), QStringLiteral("MKD user"), QStringLiteral("DELE a b.txt"),
                         QStringLiteral("CWD user"), QStringLiteral("CDUP "), QStringLiteral("NOOP "),
                         QStringLiteral("RNFR old"), QStringLiteral("RNTO new"), QStringLiteral("PWD "),
                         QStringLiteral("RMD user"), QStringLiteral("ABOR ")}));
  EXPECT_TRUE(rec.all.isEmpty());
}

// A line end (or NUL) inside a name would end the command there and start one the name chose.
TEST_F(FtpCtrlScripted, NamesWithLineEndsAreNeverSent) {
  const QByteArray kept = "keep me";
  server.files.insert(QStringLiteral("victim"), kept);
  login();
  // Covers a CR LF pair, each of the two alone, and NUL.
  for (const QString& name :
       {QStringLiteral("x\r\nDELE victim"), QStringLiteral("x\nDELE victim"), QStringLiteral("x\rDELE victim"),
        QStringLiteral("x") + QChar(u'\0') + QStringLiteral("DELE victim")}) {
    EXPECT_FALSE(ftp.fcMKD(name));
    EXPECT_FALSE(ftp.fcDELE(name));
    EXPECT_FALSE(ftp.fcCWD(name));
    EXPECT_FALSE(ftp.fcRMD(name));
    EXPECT_FALSE(ftp.fcReNameFile(name, QStringLiteral("new")));
    // With a connection the result for such a name is 0; -1 is the answer when there is no
    // connection.
    EXPECT_EQ(ftp.fcsize(name), 0);
    rec.clear();
    EXPECT_FALSE(ftp.sendfile(localFile("abc"), name, true));
    EXPECT_EQ(rec.all, (QStringList{QStringLiteral("E:") + kRequestError, QStringLiteral("S:") + kFailed}));
  }
  EXPECT_TRUE(server.commands.isEmpty()) << server.commands.join(u'|').toStdString();
  EXPECT_EQ(server.files.value(QStringLiteral("victim")), kept);
  // A good name still goes out whole; RNTO is checked as well.
  server.on("RNFR", ScriptedFtpServer::says("350 Ready for RNTO.\r\n"));
  // The old name is in order and has already gone out when the new one is refused, so the server
  // has seen RNFR and gets no RNTO. The NOOP below shows that the connection still works.
  EXPECT_FALSE(ftp.fcReNameFile(QStringLiteral("old"), QStringLiteral("new\r\nDELE victim")));
  EXPECT_EQ(server.commands, QStringList{QStringLiteral("RNFR old")});
  EXPECT_TRUE(ftp.fcNOOP());
}

TEST_F(FtpCtrlScripted, AccountWithLineEndsNeverLogsIn) {
  configure();
  // The user name is checked before anything is sent, so this attempt leaves no command on the
  // server.
  ftp.setftpuser(QStringLiteral("tester\r\nSITE EXEC x"));
  EXPECT_FALSE(ftp.ftpConnect());
  EXPECT_TRUE(server.commands.isEmpty());
  // Puts the good user name back, so that the second attempt gets as far as the password. USER
  // goes out and PASS does not.
  configure();
  ftp.setftppassword(server.password() + QStringLiteral("\r\nDELE victim"));
  EXPECT_FALSE(ftp.ftpConnect());
  EXPECT_EQ(server.commands, QStringList{QStringLiteral("USER tester")});
  EXPECT_EQ(rec.errors, (QStringList{kLoginError, kLoginError}));
}

TEST_F(FtpCtrlScripted, PwdTakesTheTextBetweenTheOuterQuotes) {
  server.on("PWD", ScriptedFtpServer::says("257 \"/dir/sub\" is current.\r\n"));
  login();
  EXPECT_EQ(ftp.fcPWD(), QStringLiteral("/dir/sub"));
  // A 257 without quotes holds no folder name and counts as a failure.
  server.on("PWD", ScriptedFtpServer::says("257 no quotes here\r\n"));
  EXPECT_EQ(ftp.fcPWD(), QStringLiteral("False"));
}

TEST_F(FtpCtrlScripted, RenameStopsWhenRnfrFails) {
  // RNTO is sent only after the server has accepted the old name.
  server.on("RNFR", ScriptedFtpServer::says("550 No such file.\r\n"));
  login();
  EXPECT_FALSE(ftp.fcReNameFile(QStringLiteral("old"), QStringLiteral("new")));
  EXPECT_EQ(server.commands, QStringList{QStringLiteral("RNFR old")});
}

TEST_F(FtpCtrlScripted, SkippedCodesAreConsumedAndTheWaitGoesOn) {
  // All three replies arrive together. The 200 and the 220 are passed over, and the 257 that MKD
  // waits for decides the result.
  server.on("MKD", ScriptedFtpServer::says("200 stray\r\n220 another\r\n257 \"/d\" created.\r\n"));
  login();
  EXPECT_TRUE(ftp.fcMKD(QStringLiteral("d")));
}

TEST_F(FtpCtrlScripted, UnexpectedCodeDoesNotEndTheWait) {
  // 421 while waiting for 257: only a newer reply or the limit ends the wait.
  server.on("MKD", {Piece{"421 Service not available.\r\n"}, Piece{"257 \"/d\" created.\r\n", 100}});
  login();
  ftp.setTimeout(5);
  EXPECT_TRUE(ftp.fcMKD(QStringLiteral("d")));

  server.on("MKD", ScriptedFtpServer::says("421 Service not available.\r\n"));
  // Nothing newer follows the 421 this time, so the wait runs to the limit. The reply stays
  // readable in ReplyText, and no event is raised.
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.fcMKD(QStringLiteral("e")));
  EXPECT_TRUE(ftp.ReplyText().startsWith(QStringLiteral("421")));
  EXPECT_TRUE(rec.all.isEmpty());
}

TEST_F(FtpCtrlScripted, SizeReplies) {
  server.files.insert(QStringLiteral("big"), QByteArray(123456, 'x'));
  server.files.insert(QStringLiteral("empty"), QByteArray());
  login();
  EXPECT_EQ(ftp.fcsize(QStringLiteral("big")), 123456);
  EXPECT_EQ(ftp.fcsize(QStringLiteral("empty")), 0);
  // An empty file and a missing one both give 0. A caller that must tell them apart looks at
  // ReplyText, where the 550 remains.
  EXPECT_EQ(ftp.fcsize(QStringLiteral("missing")), 0);
  EXPECT_TRUE(ftp.ReplyText().startsWith(QStringLiteral("550")));  // kept for the caller
  EXPECT_EQ(server.commands,
            (QStringList{QStringLiteral("SIZE big"), QStringLiteral("SIZE empty"), QStringLiteral("SIZE missing")}));
  // The digits at the start do not count: a size that is not a number as a whole gives 0, not 12.
  server.on("SIZE", ScriptedFtpServer::says("213 12abc\r\n"));
  EXPECT_EQ(ftp.fcsize(QStringLiteral("junk")), 0);
  EXPECT_TRUE(rec.all.isEmpty());
}

TEST_F(FtpCtrlScripted, CloseAbortsQuitsAndCloses) {
  login();
  // False is the ordinary result of closeFTP, here and in the other tests that check it, and does
  // not mean that closing failed. The recorded state tells what happened.
  EXPECT_FALSE(ftp.closeFTP());
  EXPECT_EQ(server.commands, (QStringList{QStringLiteral("ABOR "), QStringLiteral("QUIT")}));
  EXPECT_EQ(rec.all, QStringList{QStringLiteral("S:") + kClosed});
  EXPECT_FALSE(ftp.fcNOOP());  // closed
  // Closing again: nothing to send, the same event.
  EXPECT_FALSE(ftp.closeFTP());
  EXPECT_EQ(rec.states, (QStringList{kClosed, kClosed}));
}

// --- sending ---------------------------------------------------------------------------------

struct Chunking {
  // The size of the local file and the progress values expected while it is sent, one for each
  // chunk.
  qsizetype size;
  QList<qint64> progress;
};

void PrintTo(const Chunking& c, std::ostream* os) { *os << c.size << " bytes"; }

// Takes the connected parts from the fixture and the case from the parameter, so each size runs
// with a new server and a new client.
class FtpCtrlChunking : public FtpCtrlScripted, public ::testing::WithParamInterface<Chunking> {};

TEST_P(FtpCtrlChunking, NewUploadInChunksOfAtMost2048) {
  const Chunking& c = GetParam();
  const QByteArray content = randomBytes(c.size, 7);
  login();
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("tester/new.bin"), false));
  ASSERT_TRUE(server.files.contains(QStringLiteral("tester/new.bin")));
  EXPECT_EQ(server.files.value(QStringLiteral("tester/new.bin")), content);
  EXPECT_EQ(rec.progress, c.progress);
  EXPECT_TRUE(rec.errors.isEmpty());
  EXPECT_EQ(rec.states, (QStringList{kDataConnected, kUploading}));
  EXPECT_TRUE(ui.boxes.isEmpty());
  // The order is fixed: binary mode, then the size question that decides between a new upload, a
  // resumption and a question to the user, and only then the data connection.
  EXPECT_EQ(commandsWithoutNoop(),
            (QStringList{QStringLiteral("TYPE I"), QStringLiteral("SIZE tester/new.bin"), QStringLiteral("MODE S"),
                         QStringLiteral("PASV"), QStringLiteral("STOR tester/new.bin")}));
  // One keep-alive after the first chunk when more follow; none for a single chunk.
  const qsizetype noops = server.commands.count(QStringLiteral("NOOP"));
  EXPECT_EQ(noops, c.progress.size() > 1 ? 1 : 0);
  if (noops) {
    EXPECT_GT(server.commands.indexOf(QStringLiteral("NOOP")),
              server.commands.indexOf(QStringLiteral("STOR tester/new.bin")));
  }
}

// A progress value is the number of bytes sent so far plus 1. For 5000 bytes the chunks are 2048,
// 2048 and 904, giving 2049, 4097 and 5001. 2048 bytes still fit into one chunk, 2049 need a
// second one for the last byte, and an empty file sends no chunk and so signals no progress.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FtpCtrlChunking,
    ::testing::Values(Chunking{0, {}}, Chunking{100, {101}}, Chunking{2048, {2049}}, Chunking{2049, {2049, 2050}},
                      Chunking{5000, {2049, 4097, 5001}},
                      Chunking{20480, {2049, 4097, 6145, 8193, 10241, 12289, 14337, 16385, 18433, 20481}}));

TEST_F(FtpCtrlScripted, ResumeWithoutAskingSendsRestAndTheRest) {
  const QByteArray content = randomBytes(5000, 11);
  // The server holds the first 1000 bytes of the same content, so the finished file equals the
  // local one only if sending starts at byte 1000.
  server.files.insert(QStringLiteral("r.bin"), content.left(1000));
  login();
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("r.bin"), true));
  EXPECT_EQ(server.files.value(QStringLiteral("r.bin")), content);
  // Counting starts at the part already there: 1000 + 2048 + 1 = 3049, then 5000 + 1 = 5001.
  EXPECT_EQ(rec.progress, (QList<qint64>{3049, 5001}));
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(commandsWithoutNoop(),
            (QStringList{QStringLiteral("TYPE I"), QStringLiteral("SIZE r.bin"), QStringLiteral("MODE S"),
                         QStringLiteral("PASV"), QStringLiteral("REST 1000"), QStringLiteral("STOR r.bin")}));
}

TEST_F(FtpCtrlScripted, EqualSizeSendsNothingAndTellsNothing) {
  const QByteArray content = randomBytes(3000, 3);
  const QByteArray remote = randomBytes(3000, 4);  // same size, other bytes: size alone decides
  server.files.insert(QStringLiteral("same.bin"), remote);
  login();
  // Reports success without opening a data connection, because the size question already settles
  // it.
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("same.bin"), false));
  EXPECT_TRUE(rec.all.isEmpty());
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(server.files.value(QStringLiteral("same.bin")), remote);
  EXPECT_EQ(server.commands, (QStringList{QStringLiteral("TYPE I"), QStringLiteral("SIZE same.bin")}));
}

// One file on the server, the user's answer about it, and what must be left there afterwards. The
// local file has 5000 bytes in every case, so remoteSize decides which question is asked.
struct Existing {
  const char* name;
  qsizetype remoteSize;
  MsgAnswer answer;
  bool result;
  const char* outcome;  // "local", "resumed", "untouched"
};

void PrintTo(const Existing& c, std::ostream* os) { *os << c.name; }

class FtpCtrlExisting : public FtpCtrlScripted, public ::testing::WithParamInterface<Existing> {};

TEST_P(FtpCtrlExisting, AsksAndFollowsTheAnswer) {
  const Existing& c = GetParam();
  const QByteArray content = randomBytes(5000, 21);
  const QByteArray remote = randomBytes(c.remoteSize, 22);  // differs from the local bytes
  server.files.insert(QStringLiteral("x.bin"), remote);
  login();
  // Queued before the upload starts, because the question is put and answered inside sendfile.
  ui.answerNext(c.answer);
  EXPECT_EQ(ftp.sendfile(localFile(content), QStringLiteral("x.bin"), false), c.result);

  ASSERT_EQ(ui.boxes.size(), 1);
  const ScriptedFrontend::Box& box = ui.boxes.first();
  EXPECT_EQ(box.title, QStringLiteral("VELTRO"));
  // A remote file longer than the local one cannot be continued, so this question offers no
  // resumption, just overwrite or cancel. The wording is spelled out and compared with the
  // constant too, so a change to the constant alone is noticed.
  if (c.remoteSize > 5000) {
    EXPECT_EQ(box.text, QStringLiteral("    文件已经存在，程序要求一个可行的操作：覆盖文件？    \r\n\r\n"
                                       "      确定，覆盖原有文件；\r\n      取消，放弃上传。"));
    EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.text, ftpCtrl::kRemoteLargerQuestion);
  } else {
    EXPECT_EQ(box.text, QStringLiteral("    服务器有一同名文件，程序要求选择一个操作：覆盖文件？    \r\n\r\n"
                                       "      是，覆盖；\r\n      否，续传；\r\n      取消，放弃任务。"));
    EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(box.text, ftpCtrl::kSameNameQuestion);
  }

  const QByteArray now = server.files.value(QStringLiteral("x.bin"));
  const QString outcome = QString::fromLatin1(c.outcome);
  // Overwriting sends the file from its first byte, so no REST may appear.
  if (outcome == QLatin1String("local")) {
    EXPECT_EQ(now, content);
    EXPECT_FALSE(server.commands.join(u'\n').contains(QStringLiteral("REST")));
  } else if (outcome == QLatin1String("resumed")) {
    // The two contents differ on purpose. A mixture of the server's first 1200 bytes and the local
    // rest proves that the upload began at the offset and left the beginning alone.
    EXPECT_EQ(now, remote + content.mid(c.remoteSize));
    EXPECT_TRUE(server.commands.contains(QStringLiteral("REST ") + QString::number(c.remoteSize)));
  } else {
    EXPECT_EQ(now, remote);
    EXPECT_EQ(rec.all, (QStringList{QStringLiteral("E:User Cancel."), QStringLiteral("S:") + kFailed}));
    // The user is asked right after SIZE, so cancelling leaves no MODE, PASV or STOR on the
    // server.
    EXPECT_EQ(server.commands, (QStringList{QStringLiteral("TYPE I"), QStringLiteral("SIZE x.bin")}));
  }
}

// The last case answers Ok to a question that offers Yes, No and Cancel. Anything but No and
// Cancel has to count as overwriting there.
INSTANTIATE_TEST_SUITE_P(Answers, FtpCtrlExisting,
                         ::testing::Values(Existing{"larger_ok_overwrites", 6000, MsgAnswer::Ok, true, "local"},
                                           Existing{"larger_cancel", 6000, MsgAnswer::Cancel, false, "untouched"},
                                           Existing{"smaller_yes_overwrites", 1200, MsgAnswer::Yes, true, "local"},
                                           Existing{"smaller_no_resumes", 1200, MsgAnswer::No, true, "resumed"},
                                           Existing{"smaller_cancel", 1200, MsgAnswer::Cancel, false, "untouched"},
                                           Existing{"smaller_other_answer_overwrites", 1200, MsgAnswer::Ok, true,
                                                    "local"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The FTP layer shows nothing itself: with nobody to decide about the file the server already
// holds, the sending gives up and leaves that file as it is.
TEST_F(FtpCtrlScripted, AnExistingFileWithNobodyToDecideIsLeftAlone) {
  login();
  // Replaces the callback that the fixture's constructor installed with an empty one.
  ftp.setRemoteFileAsk({});
  // One size above and one below the local 5000 bytes, so both questions are covered. Without a
  // callback each of them ends as if the user had cancelled.
  for (const qsizetype remoteSize : {qsizetype(6000), qsizetype(1200)}) {
    const QByteArray remote = randomBytes(remoteSize, 23);
    server.files.insert(QStringLiteral("y.bin"), remote);
    rec.clear();
    server.commands.clear();
    EXPECT_FALSE(ftp.sendfile(localFile(randomBytes(5000, 24)), QStringLiteral("y.bin"), false));
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(server.files.value(QStringLiteral("y.bin")), remote);
    EXPECT_EQ(rec.all, (QStringList{QStringLiteral("E:User Cancel."), QStringLiteral("S:") + kFailed}));
    EXPECT_EQ(commandsWithoutNoop(), (QStringList{QStringLiteral("TYPE I"), QStringLiteral("SIZE y.bin")}));
  }
}

TEST_F(FtpCtrlScripted, StorAnsweredWith125Uploads) {
  // 125 says that the data connection is already open and the transfer begins, so the upload has
  // to go ahead on it.
  server.on("STOR", ScriptedFtpServer::says("125 Data connection already open. Transfer starting.\r\n"));
  const QByteArray content = randomBytes(3000, 5);
  login();
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("a.bin"), false));
  EXPECT_EQ(server.files.value(QStringLiteral("a.bin")), content);
}

TEST_F(FtpCtrlScripted, FinalReplyBehindTheKeepAliveReplyStillCounts) {
  // A server that answers the NOOP only after the transfer, in the same segment as its 226.
  server.on("NOOP", {});
  // The 200 is then the last reply in the segment. Judging the transfer by the last reply alone
  // would miss the 226 in front of it.
  server.onTransferEnd(ScriptedFtpServer::says("226 Transfer complete.\r\n200 NOOP ok.\r\n"));
  const QByteArray content = randomBytes(10000, 6);
  login();
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("k.bin"), false));
  EXPECT_EQ(server.files.value(QStringLiteral("k.bin")), content);
  // The late 200 is consumed by the next wait.
  EXPECT_FALSE(ftp.closeFTP());
  EXPECT_EQ(server.commands.mid(server.commands.size() - 2),
            (QStringList{QStringLiteral("ABOR "), QStringLiteral("QUIT")}));
}

// One server fault during an upload. The field all lists the expected events without the progress
// entries, and storSent tells whether the upload may get as far as STOR.
struct BadSend {
  const char* name;
  const char* verb;  // the command answered so; "END" for the transfer's end
  Answer answer;
  QStringList all;  // what the ftpCtrl tells from the transfer's start
  bool storSent;
};

void PrintTo(const BadSend& c, std::ostream* os) { *os << c.name; }

class FtpCtrlBadSend : public FtpCtrlScripted, public ::testing::WithParamInterface<BadSend> {};

TEST_P(FtpCtrlBadSend, ClearMessageAndCleanCloseDown) {
  const BadSend& c = GetParam();
  if (QByteArray(c.verb) == "END") {
    server.onTransferEnd(c.answer);
  } else {
    server.on(c.verb, c.answer);
  }
  login();
  // Some of the faults are a missing or unwanted reply that ends only at the limit, so it is kept
  // short. It is raised again below for the closing NOOP.
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.sendfile(localFile(randomBytes(3000, 9)), QStringLiteral("b.bin"), false));
  QStringList told = rec.all;
  told.removeAll(QStringLiteral("P"));
  EXPECT_EQ(told, c.all);
  EXPECT_EQ(server.commands.contains(QStringLiteral("STOR b.bin")), c.storSent);
  // The control connection is still usable after the close-down.
  server.on("NOOP", ScriptedFtpServer::says("200 NOOP ok.\r\n"));
  ftp.setTimeout(3);
  // In that one case the server itself closes the control connection, so there is nothing left to
  // answer a NOOP.
  if (QByteArray(c.name) != "closes_mid_stor_reply") { EXPECT_TRUE(ftp.fcNOOP()); }
}

// The same prefixes that Recorder puts in front of states and errors.
const QString S = QStringLiteral("S:");
const QString E = QStringLiteral("E:");

// The expected events show how far each upload got. A 213 without a usable size ends with kFailed
// alone and is not taken for a file that does not exist yet. The PASV failures give two errors,
// one for opening the connection and one for the transfer. Faults at STOR come after
// kDataConnected, and faults at the end come after kUploading and add no error text.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpCtrlBadSend,
    ::testing::Values(
        BadSend{"size_junk", "SIZE", ScriptedFtpServer::says("213 lots\r\n"), {S + kFailed}, false},
        BadSend{"size_negative", "SIZE", ScriptedFtpServer::says("213 -5\r\n"), {S + kFailed}, false},
        BadSend{
            "mode_refused", "MODE", ScriptedFtpServer::says("504 No.\r\n"), {E + kRequestError, S + kFailed}, false},
        BadSend{"pasv_malformed",
                "PASV",
                ScriptedFtpServer::says("227 Entering Passive Mode (127,0,0,1).\r\n"),
                {E + QStringLiteral("Open DataConnection Failed."), E + kDataFailed, S + kFailed},
                false},
        BadSend{"pasv_no_brackets",
                "PASV",
                ScriptedFtpServer::says("227 Entering Passive Mode 127,0,0,1,4,5\r\n"),
                {E + QStringLiteral("Open DataConnection Failed."), E + kDataFailed, S + kFailed},
                false},
        BadSend{"pasv_refused",
                "PASV",
                ScriptedFtpServer::says("425 Can't open data connection.\r\n"),
                {E + QStringLiteral("Open DataConnection Failed."), E + kDataFailed, S + kFailed},
                false},
        BadSend{"stor_refused",
                "STOR",
                ScriptedFtpServer::says("553 Not allowed.\r\n"),
                {S + kDataConnected, E + kRequestError, S + kFailed},
                true},
        BadSend{"stor_550",
                "STOR",
                ScriptedFtpServer::says("550 Permission denied.\r\n"),
                {S + kDataConnected, E + kRequestError, S + kFailed},
                true},
        BadSend{"closes_mid_stor_reply",
                "STOR",
                {Piece{"15"}, Piece{"", 0, true}},
                {S + kDataConnected, E + kRequestError, S + kFailed},
                true},
        BadSend{"transfer_426",
                "END",
                ScriptedFtpServer::says("426 Connection closed; transfer aborted.\r\n"),
                {S + kDataConnected, S + kUploading, S + kFailed},
                true},
        BadSend{"transfer_never_confirmed", "END", {}, {S + kDataConnected, S + kUploading, S + kFailed}, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(FtpCtrlScripted, RestNeverAnsweredEndsAtTheLimit) {
  server.files.insert(QStringLiteral("r2.bin"), QByteArray(1000, 'r'));
  // The server takes the REST and never answers it.
  server.on("REST", {});
  login();
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.sendfile(localFile(randomBytes(3000, 10)), QStringLiteral("r2.bin"), true));
  EXPECT_EQ(rec.all, (QStringList{S + kDataConnected, E + kRequestError, S + kFailed}));
  // STOR without an accepted offset would put the rest of the file at its beginning, so it must
  // not be sent.
  EXPECT_FALSE(server.commands.contains(QStringLiteral("STOR r2.bin")));
}

TEST_F(FtpCtrlScripted, PasvToAClosedPortFailsWithTheSocketError) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  // PASV gives the port as two numbers, high byte first: port 50000 would be 195,80, since 195 *
  // 256 + 80 = 50000.
  server.on("PASV", ScriptedFtpServer::says("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(port / 256) +
                                            "," + QByteArray::number(port % 256) + ").\r\n"));
  login();
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.sendfile(localFile(randomBytes(100, 1)), QStringLiteral("c.bin"), false));
  // The errors run from the innermost cause outwards: the socket, the data connection, the
  // transfer. kDataConnected is absent because the connection never came about.
  EXPECT_EQ(rec.all, (QStringList{E + QStringLiteral("WinSocket Error：Connection refused(10061)."),
                                  E + QStringLiteral("Open DataConnection Failed."), E + kDataFailed, S + kFailed}));
}

TEST_F(FtpCtrlScripted, DataGoesToTheControlPeerWhateverHostPasvNames) {
  // The address in the PASV reply is not used, only its port. Data goes to the host that the
  // control connection already reaches, so the upload succeeds although the reply names a
  // different one.
  server.setPasvHost("10,255,255,1");
  const QByteArray content = randomBytes(4000, 2);
  login();
  ftp.setTimeout(3);
  EXPECT_TRUE(ftp.sendfile(localFile(content), QStringLiteral("d.bin"), false));
  EXPECT_EQ(server.files.value(QStringLiteral("d.bin")), content);
}

TEST_F(FtpCtrlScripted, WithoutAConnectionSendingFailsAtOnce) {
  EXPECT_FALSE(ftp.sendfile(localFile("abc"), QStringLiteral("e.bin"), true));
  // Two errors for one cause: the missing connection first, then the request that failed because
  // of it.
  EXPECT_EQ(rec.all, (QStringList{E + kNotEffective, E + kRequestError, S + kFailed}));
}

TEST_F(FtpCtrlScripted, MissingLocalFile) {
  // Known remote size: the local length is needed first.
  server.files.insert(QStringLiteral("m.bin"), QByteArray(10, 'm'));
  login();
  EXPECT_FALSE(ftp.sendfile(folder.file(QStringLiteral("none.bin")), QStringLiteral("m.bin"), false));
  EXPECT_EQ(rec.all, (QStringList{E + QStringLiteral("File Not Exist."), S + kFailed}));
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.bin"))));
  // No remote file: found missing when it is opened, never created.
  rec.clear();
  // Without a remote file to compare with, the local file is opened only after STOR is accepted.
  // That is why the two states come before the error here and not in the first half.
  EXPECT_FALSE(ftp.sendfile(folder.file(QStringLiteral("none.bin")), QStringLiteral("n.bin"), false));
  EXPECT_EQ(rec.all,
            (QStringList{S + kDataConnected, S + kUploading, E + QStringLiteral("File Not Exist."), S + kFailed}));
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.bin"))));
}

TEST_F(FtpCtrlScripted, StopDuringTheTransferEndsItAsConnectionError) {
  // Large enough for the transfer to be still running when the stop arrives.
  const QByteArray content = randomBytes(16 * 1024 * 1024, 8);
  login();
  bool stopped = false;
  QObject::connect(&ftp, &ftpCtrl::fSendProcess, [&](qint64 n) {
    // The stop button, clicked while the transfer runs.
    if (n > 20 * 1024 && !stopped) {
      stopped = true;
      // Runs closeFTP from the event loop and not from inside the signal. It can take effect
      // during the transfer only because sendfile handles events while it sends.
      QTimer::singleShot(0, &ftp, [&] { ftp.closeFTP(); });
    }
  });
  EXPECT_FALSE(ftp.sendfile(localFile(content), QStringLiteral("s.bin"), false));
  EXPECT_TRUE(stopped);
  QStringList told = rec.all;
  told.removeAll(QStringLiteral("P"));
  // kClosed comes from closeFTP, which runs while sendfile is still active. sendfile then finds
  // the connection gone and adds its own error and final state.
  EXPECT_EQ(told, (QStringList{S + kDataConnected, S + kUploading, S + kClosed, E + QStringLiteral("Connection Error."),
                               S + kFailed}));
  // A completed upload would end at the size plus 1, so a smaller last value shows that the
  // transfer broke off.
  EXPECT_LT(rec.progress.last(), content.size() + 1);
  EXPECT_TRUE(server.commands.contains(QStringLiteral("ABOR ")));
  EXPECT_TRUE(server.commands.contains(QStringLiteral("QUIT")));
}

TEST_F(FtpCtrlScripted, DataThatIsNeverTakenEndsSilentlyAtTheLimit) {
  // The server accepts the data connection but does not read from it. The content has to be larger
  // than the socket buffers on both sides, or the client could hand over everything and notice
  // nothing.
  server.stallData = true;
  const QByteArray content = randomBytes(32 * 1024 * 1024, 12);
  login();
  ftp.setTimeout(1);
  EXPECT_FALSE(ftp.sendfile(localFile(content), QStringLiteral("stall.bin"), false));
  QStringList told = rec.all;
  told.removeAll(QStringLiteral("P"));
  // Unlike a stop by the user, running into the limit adds no error text: the state goes from
  // uploading straight to failed.
  EXPECT_EQ(told, (QStringList{S + kDataConnected, S + kUploading, S + kFailed}));
  EXPECT_LT(rec.progress.last(), content.size() + 1);
}

}  // namespace
