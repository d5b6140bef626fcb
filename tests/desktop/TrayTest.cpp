#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include "tests/desktop/ClientProcess.h"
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
    const QJsonObject account{{QStringLiteral("user"), user},          {QStringLiteral("password"), password},
                              {QStringLiteral("Level"), 7},            {QStringLiteral("SpaceSize"), 4096},
                              {QStringLiteral("FileSize"), QStringLiteral("0")}, {QStringLiteral("Egg"), 1},
                              {QStringLiteral("Flower"), 5}};
    ASSERT_TRUE(DevService::control(QStringLiteral("account"), QJsonDocument(account).toJson()).contains("\"ok\": true"));
    ASSERT_EQ(ctl({QStringLiteral("login"), QStringLiteral("--user"), user, QStringLiteral("--remember"), QStringLiteral("--password-stdin")},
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

  DesktopBus bus;
  ClientFolder client;
  QString user;
};

// The tray icon shows the account and its menu starts the queue.
TEST_F(TrayTest, TheIconShowsTheAccountAndItsMenuStartsTheQueue) {
  REQUIRE_DEVSERVICE();
  client.folder().write(QStringLiteral("files/歌曲.mp3"), QByteArray(20000, 'm'));
  ASSERT_EQ(ctl({QStringLiteral("add"), client.folder().file(QStringLiteral("files/歌曲.mp3")), QStringLiteral("--ptype"),
                 QStringLiteral("1"), QStringLiteral("--mtype"), QStringLiteral("101"), QStringLiteral("--desc"), QStringLiteral("好歌")}),
            0);
  QProcess& process = client.start();
  ASSERT_TRUE(client.waitFor(process, "painted "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.recorded(QStringLiteral("items")).isEmpty(); }, 30000))
      << "no tray icon registered";
  // Logged in: the entries for a session are enabled, the tool tip names the account.
  ASSERT_TRUE(menuShows(QStringLiteral("注销\tenabled"))) << bus.menu().join('\n').toStdString();
  const QStringList menu = bus.menu();
  for (const char* entry : {"显示主窗口\tenabled", "上传文件…\tenabled", "开始上传\tenabled", "停止上传\tdisabled", "退出\tenabled"}) {
    EXPECT_TRUE(menu.contains(QString::fromUtf8(entry))) << entry << "\n" << menu.join('\n').toStdString();
  }
  EXPECT_TRUE(menu.first().startsWith(QStringLiteral("tooltip\tVELTRO网络存储专家：") + user)) << menu.first().toStdString();

  // The menu's start runs the queue: the menu shows it running.
  bus.menu(QStringLiteral("开始上传"));
  EXPECT_TRUE(menuShows(QStringLiteral("停止上传\tenabled"))) << bus.menu().join('\n').toStdString();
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
  const QJsonObject note = QJsonDocument::fromJson(bus.recorded(QStringLiteral("notifications")).first().toUtf8()).object();
  EXPECT_EQ(note.value(QStringLiteral("app")).toString(), QStringLiteral("VELTRO网络存储专家"));
  EXPECT_EQ(note.value(QStringLiteral("summary")).toString(), QStringLiteral("上传完成"));
  EXPECT_EQ(note.value(QStringLiteral("body")).toString(), QStringLiteral("歌曲.mp3"));
  EXPECT_EQ(note.value(QStringLiteral("icon")).toString(), QStringLiteral("veltro"));
}

}  // namespace
