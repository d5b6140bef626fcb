/*
 * Sets up and tears down the surroundings of the task tests, and holds the helpers that talk to
 * the dev service. Two lifetimes meet here: the Windows folder and the digest server's
 * registration in it last as long as the process, while the program folder, the front end and the
 * session globals are renewed for each test. Locations reach the code under test through
 * environment variables, so SetUp has to run before a test touches the client. The service fixture
 * runs the base SetUp first, then points the client at the dev service and creates an account
 * there.
 */
#include "tests/tasks/TasksFixture.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include "client/service/HttpSession.h"
#include "client/service/SubM.h"
#include "client/tasks/FtpAccount.h"
#include "client/session/LoginSequence.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"
#include "tests/support/DevService.h"

namespace {

// Removes this process's Windows-folder stand-in when the process ends.
struct WindowsFolder {
  // The process id in the path keeps test processes that run side by side from sharing or deleting
  // each other's folder.
  QString path = QStringLiteral(VELTRO_BINARY_DIR "/tasks-windir/") + QString::number(::getpid());
  bool registered = false;
  WindowsFolder() {
    QDir().mkpath(path);
    qputenv("VELTRO_WINDIR", path.toUtf8());
  }
  ~WindowsFolder() { QDir(path).removeRecursively(); }
};

// The first call creates the folder and sets VELTRO_WINDIR; the static's destructor removes the
// folder at normal process exit.
WindowsFolder& windows() {
  static WindowsFolder folder;
  return folder;
}

}  // namespace

void TasksTest::SetUp() {
  (void)windows();
  folder = std::make_unique<TestFolder>();
  ui = std::make_unique<ScriptedFrontend>();
  qputenv("XDG_CONFIG_HOME", folder->file(QStringLiteral("config")).toUtf8());
  Variable::setServiceAddresses({}, {});
  Variable::ResetUserInfo(Variable::CurUser);
  Variable::pMode = 0;
  Variable::BlockKeys.clear();
  uploadAccount() = FtpAccount{};
}

void TasksTest::TearDown() {
  // The front end goes before the folder, the reverse of the order in SetUp.
  ui.reset();
  folder.reset();
}

QString TasksTest::logText() const { return folder->logText(); }

QString TasksTest::makeFile(const QString& name, qint64 size, quint32 seed, bool sparse) const {
  const QString path = folder->file(QStringLiteral("files/") + name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return path;
  if (sparse) {
    // Only the length is set, so the file reads back as zeros and seed has no effect.
    f.resize(size);
    return path;
  }
  QRandomGenerator random(seed);
  QByteArray chunk(1 << 16, '\0');
  // Chunks are generated whole and only the last write is cut: 100000 bytes become 65536 and then
  // 34464. A seed thus gives the same leading bytes at any size, and size 0 leaves an empty file.
  for (qint64 left = size; left > 0;) {
    for (qsizetype i = 0; i < chunk.size(); i += 4) {
      const quint32 v = random.generate();
      memcpy(chunk.data() + i, &v, 4);
    }
    const qint64 n = std::min<qint64>(left, chunk.size());
    f.write(chunk.constData(), n);
    left -= n;
  }
  return path;
}

QString TasksTest::randomTag() { return QUuid::createUuid().toString(QUuid::Id128); }

void ServiceTest::SetUp() {
  TasksTest::SetUp();
  REQUIRE_DEVSERVICE();
  qputenv("VELTRO_SITE_ROOT", DevService::httpBase().toUtf8());
  makeAccount();
}

void ServiceTest::makeAccount(const QJsonObject& extra) {
  user = QStringLiteral("up") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QJsonObject wanted{{QStringLiteral("SpaceSize"), 4096},
                     {QStringLiteral("FileSize"), QStringLiteral("0")},
                     {QStringLiteral("Egg"), 1},
                     {QStringLiteral("Flower"), 5}};
  // Fields in extra replace the defaults above, but user and password are written afterwards, so
  // the members match the account that was asked for.
  for (auto it = extra.begin(); it != extra.end(); ++it) wanted[it.key()] = it.value();
  wanted[QStringLiteral("user")] = user;
  wanted[QStringLiteral("password")] = password;
  const QByteArray reply = DevService::control(QStringLiteral("account"), QJsonDocument(wanted).toJson());
  ASSERT_TRUE(reply.contains("\"ok\": true")) << reply.toStdString();
}

bool ServiceTest::logIn() {
  Variable::pMode = 0;
  LoginSequence sequence;
  sequence.setLevelWait(LoginSequence::kLevelTries, 20);
  return sequence.run({user, password, false}).outcome == LoginOutcome::LoggedIn;
}

namespace TasksKit {

void uploadControl(const QJsonObject& wanted) {
  const QByteArray reply = DevService::control(QStringLiteral("upload"), QJsonDocument(wanted).toJson());
  EXPECT_TRUE(reply.contains("\"ok\": true")) << reply.toStdString();
}

QJsonObject uploadState(const QString& user) {
  const QUrl address(DevService::httpBase() + QStringLiteral("_dev/upload?user=") + SubM::UrlEncode(user));
  // A reply that is not a JSON object comes back as an empty object.
  return QJsonDocument::fromJson(HttpSession::instance().get(address, {}).body).object();
}

void registerDigestServer() {
  WindowsFolder& w = windows();
  if (w.registered) return;
  QProcess regsvr;
  regsvr.start(QStringLiteral(VELTRO_PROGRAM_DIR "/regsvr32"),
               {QStringLiteral("/s"), QStringLiteral(VELTRO_PROGRAM_DIR "/Digestor.dll")});
  ASSERT_TRUE(regsvr.waitForFinished(30000));
  ASSERT_EQ(regsvr.exitCode(), 0) << "regsvr32 /s Digestor.dll failed";
  // Set only after both assertions pass, so a failed registration is tried again by the next
  // caller.
  w.registered = true;
}

QString windowsFolder() { return windows().path; }

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives the same empty array as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ftpFolderOf(const QString& user) {
  const QString ready = qEnvironmentVariable("VELTRO_DEVSERVICE_DIR");
  return ready + QStringLiteral("/data/ftp/") + user;
}

}  // namespace TasksKit
