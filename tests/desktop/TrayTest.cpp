#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include "tests/desktop/ClientProcess.h"
#include "client/service/HttpSession.h"
#include "client/service/SubM.h"
#include "client/ui/DesktopNotifier.h"
#include "tests/support/DevService.h"

namespace {

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ready());
    client.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // An account of the test's own, remembered so the client logs in by itself.
    user = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QJsonObject account{{QStringLiteral("user"), user},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("Level"), 55},
                              {QStringLiteral("SpaceSize"), 4096},
                              {QStringLiteral("FileSize"), QStringLiteral("0")},
                              {QStringLiteral("Egg"), 1},
                              {QStringLiteral("Flower"), 5}};
    ASSERT_TRUE(
        DevService::control(QStringLiteral("account"), QJsonDocument(account).toJson()).contains("\"ok\": true"));
    ASSERT_EQ(ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--remember"),
                   QStringLiteral("--password-stdin")},
                  password.toUtf8() + "\n"),
              0);
  }

  int ctl(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess tool;
    tool.setProcessEnvironment(client.environment());
    tool.start(client.folder().file(QStringLiteral("veltroctl")), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000)) return -1;
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.exitCode();
  }

  bool menuShows(const QString& line) {
    return QTest::qWaitFor([&] { return bus.menu().contains(line); }, 30000);
  }

  // A task for a file of `bytes` bytes in the client's folder, as veltroctl adds it.
  // Each file differs in content too: the service would know a file it holds already.
  void addTask(const QString& name, qsizetype bytes) {
    client.folder().write(QStringLiteral("files/") + name, QByteArray(bytes, char('a' + files_++)));
    ASSERT_EQ(ctl({QStringLiteral("add"), client.folder().file(QStringLiteral("files/") + name),
                   QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"), QStringLiteral("101"),
                   QStringLiteral("--desc"), QStringLiteral("好歌")}),
              0);
  }
  // Starts the client and waits until its tray icon shows the logged-in account.
  void startLoggedIn() {
    const qsizetype iconsBefore = bus.recorded(QStringLiteral("items")).size();
    QProcess& process = client.start();
    ASSERT_TRUE(client.waitFor(process, "painted "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.recorded(QStringLiteral("items")).size() > iconsBefore; }, 30000))
        << "no tray icon registered";
    ASSERT_TRUE(menuShows(QStringLiteral("注销\tenabled"))) << bus.menu().join('\n').toStdString();
  }
  // How many files the dev service registered for the account: a file is registered only once
  // all of it lies on the FTP server. Asked of the service alone, so the waiting wakes nothing
  // in the client.
  qsizetype registeredFiles() const {
    const QUrl address(DevService::httpBase() + QStringLiteral("_dev/upload?user=") + SubM::UrlEncode(user));
    return QJsonDocument::fromJson(HttpSession::instance().get(address, {}).body)
        .object()
        .value(QStringLiteral("files"))
        .toArray()
        .size();
  }

  DesktopBus bus;
  ClientFolder client;
  QString user;

 private:
  int files_ = 0;
};

// The tray icon shows the account and its menu starts the queue.
TEST_F(TrayTest, TheIconShowsTheAccountAndItsMenuStartsTheQueue) {
  REQUIRE_DEVSERVICE();
  client.folder().write(QStringLiteral("files/歌曲.mp3"), QByteArray(20000, 'm'));
  ASSERT_EQ(ctl({QStringLiteral("add"), client.folder().file(QStringLiteral("files/歌曲.mp3")),
                 QStringLiteral("--ptype"), QStringLiteral("1"), QStringLiteral("--mtype"), QStringLiteral("101"),
                 QStringLiteral("--desc"), QStringLiteral("好歌")}),
            0);
  QProcess& process = client.start();
  ASSERT_TRUE(client.waitFor(process, "painted "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.recorded(QStringLiteral("items")).isEmpty(); }, 30000))
      << "no tray icon registered";
  // Logged in: the entries for a session are enabled, the tool tip names the account.
  ASSERT_TRUE(menuShows(QStringLiteral("注销\tenabled"))) << bus.menu().join('\n').toStdString();
  const QStringList menu = bus.menu();
  for (const char* entry :
       {"显示主窗口\tenabled", "上传文件…\tenabled", "开始上传\tenabled", "停止上传\tdisabled", "退出\tenabled"}) {
    EXPECT_TRUE(menu.contains(QString::fromUtf8(entry))) << entry << "\n" << menu.join('\n').toStdString();
  }
  // Levels 50 to 59 have no title: the number and the word for level, as in the account panel.
  EXPECT_TRUE(
      menu.first().startsWith(QStringLiteral("tooltip\tVELTRO网络存储专家：") + user + QStringLiteral("，55 级")))
      << menu.first().toStdString();

  // The menu's start runs the queue: the file is sent and registered.
  bus.menu(QStringLiteral("开始上传"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return registeredFiles() == 1; }, 60000));
}

// An upload started from the menu runs to its end on its own, with nothing else happening on
// the desktop meanwhile, and the desktop is told of its end unless notifications are off.
TEST_F(TrayTest, AnUploadStartedFromTheMenuEndsAndIsNotifiedUnlessTurnedOff) {
  REQUIRE_DEVSERVICE();
  struct Case {
    bool notifications;
    const char* file;
  };
  const Case cases[] = {{true, "歌曲.mp3"}, {false, "另一首.mp3"}};
  const QByteArray plainSettings = client.folder().read(QStringLiteral("veltroset.ini"));
  qsizetype registered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notifications ? "notifications on" : "notifications off");
    client.folder().write(QStringLiteral("veltroset.ini"),
                          c.notifications ? plainSettings : plainSettings + "[Desktop]\r\nNotifications=False\r\n");
    const QString file = QString::fromUtf8(c.file);
    ASSERT_NO_FATAL_FAILURE(addTask(file, 3 << 20));
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const int notifiedBefore = int(bus.recorded(QStringLiteral("notifications")).size());

    bus.menu(QStringLiteral("开始上传"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return registeredFiles() == registered + 1; }, 60000))
        << "the upload did not reach its registration";
    ++registered;
    // The run has ended and the icon says so on hover, without its menu being opened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bus.tooltip().contains(QStringLiteral("正在上传")); }, 10000))
        << bus.tooltip().toStdString();
    // The notification, if any, left before the menu's answer.
    EXPECT_TRUE(menuShows(QStringLiteral("停止上传\tdisabled"))) << bus.menu().join('\n').toStdString();
    EXPECT_EQ(bus.settle(), notifiedBefore + (c.notifications ? 1 : 0));
    const QStringList notes = bus.recorded(QStringLiteral("notifications"));
    if (c.notifications && notes.size() > notifiedBefore) {
      const QJsonObject note = QJsonDocument::fromJson(notes.last().toUtf8()).object();
      EXPECT_EQ(note.value(QStringLiteral("summary")).toString(), QStringLiteral("上传完成"));
      EXPECT_EQ(note.value(QStringLiteral("body")).toString(), file);
    }
    client.endAll();
  }
}

// Both can be turned off in the settings file.
TEST_F(TrayTest, TurnedOffInTheSettingsFileThereIsNoIcon) {
  REQUIRE_DEVSERVICE();
  QByteArray settings = client.folder().read(QStringLiteral("veltroset.ini"));
  settings += "[Desktop]\r\nTrayIcon=False\r\nNotifications=False\r\n";
  client.folder().write(QStringLiteral("veltroset.ini"), settings);
  QProcess& process = client.start();
  ASSERT_TRUE(client.waitFor(process, "painted "));
  // The window is up and logged in (its account panel asks the service) before we look.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !bus.recorded(QStringLiteral("items")).isEmpty(); }, 5000));
}

// A notification reaches the desktop's notification server with the client's name and icon.
TEST(Notifications, ReachTheNotificationServer) {
  DesktopBus bus;
  ASSERT_TRUE(bus.ready());
  // The session bus of this process is opened on first use: it is the test's own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  DesktopNotifier::notify(QStringLiteral("上传完成"), QStringLiteral("歌曲.mp3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.recorded(QStringLiteral("notifications")).isEmpty(); }, 20000));
  const QJsonObject note =
      QJsonDocument::fromJson(bus.recorded(QStringLiteral("notifications")).first().toUtf8()).object();
  EXPECT_EQ(note.value(QStringLiteral("app")).toString(), QStringLiteral("VELTRO网络存储专家"));
  EXPECT_EQ(note.value(QStringLiteral("summary")).toString(), QStringLiteral("上传完成"));
  EXPECT_EQ(note.value(QStringLiteral("body")).toString(), QStringLiteral("歌曲.mp3"));
  EXPECT_EQ(note.value(QStringLiteral("icon")).toString(), QStringLiteral("veltro"));
}

}  // namespace
