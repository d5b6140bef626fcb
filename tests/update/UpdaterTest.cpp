// The updater's window and download against the dev service's update page.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>

#include "tests/support/DevService.h"
#include "tests/update/MessageBoxCatcher.h"
#include "tests/update/UpdateStage.h"
#include "tests/update/Waits.h"
#include "update/Form1.h"
#include "update/Updater.h"

// Takes the addresses the updater asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
  Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

namespace {

constexpr int kWaitMs = 20000;
const QString kClientPath = QStringLiteral("veltro/client/update/veltro.exe");

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The old client programs and a bystander, as a folder holds them before an update.
void writeOldClients(const TestFolder& folder) {
  folder.write(QStringLiteral("veltro.exe"), "old client");
  folder.write(QStringLiteral("Veltro_bak.exe"), "older client");
  folder.write(QStringLiteral("myveltro.exe"), "not ours");
}

QLabel* label(Form1& form, const char* name) { return form.findChild<QLabel*>(QString::fromLatin1(name)); }

void click(QWidget* widget, bool releaseInside = true) {
  const QPointF inside(2, 2);
  const QPointF outside(-20, -20);
  QMouseEvent press(QEvent::MouseButtonPress, inside, widget->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  const QPointF at = releaseInside ? inside : outside;
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Runs one update in this process until the window ends; the catcher answers message boxes.
class UpdaterRun {
 public:
  explicit UpdaterRun(const UpdateStage& stage) : form(stage.folder().path()), ended(&form, &Form1::Ended) {}

  bool run(const QStringList& arguments = {QStringLiteral("http://www.veltro.example/veltro/client/update/veltro.exe")}) {
    form.load(arguments);
    return ended.count() > 0 || ended.wait(kWaitMs);
  }
  Updater* updater() { return form.findChild<Updater*>(); }

  MessageBoxCatcher boxes;
  Form1 form;
  QSignalSpy ended;
};

void expectUntouched(const UpdateStage& stage) {
  EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), QByteArray("old client"));
  EXPECT_EQ(stage.folder().read(QStringLiteral("Veltro_bak.exe")), QByteArray("older client"));
  EXPECT_FALSE(QFileInfo::exists(stage.started()));
}

TEST(Updater, ReplacesTheClientAndStartsItWithReinstall) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  writeOldClients(stage.folder());

  UpdaterRun run(stage);
  ASSERT_TRUE(run.run());
  EXPECT_EQ(run.boxes.count(), 0);
  EXPECT_EQ(run.form.windowTitle(), QStringLiteral("veltro.exe - 更新"));
  ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
  EXPECT_EQ(readFile(stage.started()), QByteArray("veltro.exe reinstall\n"));
  EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), stage.newClient());
  EXPECT_TRUE(QFileInfo(stage.folder().file(QStringLiteral("veltro.exe"))).isExecutable());
  EXPECT_FALSE(QFileInfo::exists(stage.folder().file(QStringLiteral("Veltro_bak.exe"))));
  EXPECT_EQ(stage.folder().read(QStringLiteral("myveltro.exe")), QByteArray("not ours"));
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));

  // The request as written by hand (with the port, which is not 80), then the signature's.
  const QStringList requests = stage.requests();
  ASSERT_EQ(requests.size(), 2);
  const QString root = stage.siteRoot();
  const QString host = root.section(QLatin1Char('/'), 2, 2);
  const QString path = QLatin1Char('/') + root.section(QLatin1Char('/'), 3) + kClientPath;
  EXPECT_EQ(requests[0], QStringLiteral("GET %1 HTTP/1.1\r\nHOST:%2\r\nContent-Type: application/octet-stream\r\n"
                                        "Connection:keep-alive\r\n\r\n").arg(path, host));
  EXPECT_TRUE(requests[1].startsWith(QStringLiteral("GET %1.minisig HTTP/1.1\r\n").arg(path)));
}

TEST(Updater, TheDeliverableUpdatesAFolderByItself) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  writeOldClients(stage.folder());
  const QString program = stage.folder().file(QStringLiteral("update.bin"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/update.bin"), program));

  QProcess updater;
  updater.start(program, {QStringLiteral("http://www.veltro.example/veltro/client/update/veltro.exe")});
  ASSERT_TRUE(updater.waitForFinished(kWaitMs));
  EXPECT_EQ(updater.exitCode(), 0);
  ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
  EXPECT_EQ(readFile(stage.started()), QByteArray("veltro.exe reinstall\n"));
  EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), stage.newClient());
  EXPECT_FALSE(QFileInfo::exists(stage.folder().file(QStringLiteral("Veltro_bak.exe"))));
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
}

// Replies shaped in ways a download must survive: each still ends in the signed client.
TEST(Updater, OddButWholeRepliesStillUpdate) {
  REQUIRE_DEVSERVICE();
  const std::pair<const char*, QJsonObject> cases[] = {
      {"header split across segments", {{"split_header", true}}},
      {"body longer than announced", {{"extra", 5000}}},
      {"closed early once, then whole", {{"close_after", 100000}, {"count", 1}}},
      {"refused once, then whole", {{"status", 503}, {"count", 1}}},
  };
  for (const auto& [what, switches] : cases) {
    SCOPED_TRACE(what);
    UpdateStage stage;
    stage.publish(switches);
    stage.writeSettings();
    writeOldClients(stage.folder());
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run());
    EXPECT_EQ(run.boxes.count(), 0);
    ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
    EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), stage.newClient());
    EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
  }
}

// A file that does not verify replaces nothing, leaves no temporary file and says so.
TEST(Updater, UnverifiedDownloadsReplaceNothing) {
  REQUIRE_DEVSERVICE();
  struct Case {
    const char* what;
    QJsonObject switches;
    QString key;  // "" = the service's key; "-" = no PublicKey (the built-in release key)
  };
  const Case cases[] = {
      {"tampered body", {{"tamper", true}}, {}},
      {"no signature", {{"no_signature", true}}, {}},
      {"malformed key", {}, QStringLiteral("RWnot-a-key")},
      {"release key, not the service's", {}, QStringLiteral("-")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateStage stage;
    stage.publish(c.switches);
    if (c.key == QStringLiteral("-")) {
      stage.folder().write(QStringLiteral("veltroset.ini"),
                           QStringLiteral("[Service]\r\nSiteRoot=%1\r\n").arg(stage.siteRoot()).toLatin1());
    } else {
      stage.writeSettings(c.key);
    }
    writeOldClients(stage.folder());
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run());
    ASSERT_EQ(run.boxes.count(), 1);
    EXPECT_TRUE(run.boxes.text().startsWith(Updater::kVerifyFailed)) << run.boxes.text().toStdString();
    EXPECT_EQ(run.boxes.icon(), QMessageBox::Critical);
    EXPECT_EQ(label(run.form, "Label1")->text(), Updater::kVerifyFailed);
    EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
    expectUntouched(stage);
  }
}

// Replies that can never complete: the updater keeps the folder as it is, says what went wrong,
// and tries again after a wait (a second request comes), until cancelled.
TEST(Updater, IncompleteRepliesNeverCount) {
  REQUIRE_DEVSERVICE();
  const std::tuple<const char*, QJsonObject, QString> cases[] = {
      {"no length", {{"no_length", true}}, QStringLiteral("下载失败: ")},
      {"not found", {{"status", 404}}, QStringLiteral("下载失败: 服务器回应: HTTP/1.1 404")},
      {"always closed early", {{"close_after", 1000}}, QStringLiteral("SOCKET ERROR:")},
  };
  for (const auto& [what, switches, shown] : cases) {
    SCOPED_TRACE(what);
    UpdateStage stage;
    stage.publish(switches);
    stage.writeSettings();
    writeOldClients(stage.folder());
    UpdaterRun run(stage);
    run.form.load({QStringLiteral("x")});
    QSignalSpy status(run.updater(), &Updater::StatusText);
    // The first attempt began inside load(); wait for the next one.
    QStringList seen;
    int connects = 0;
    while (connects < 1 && status.wait(kWaitMs)) {
      while (!status.isEmpty()) {
        seen << status.takeFirst().at(0).toString();
        if (seen.last().startsWith(QStringLiteral("正在连接到"))) ++connects;
      }
    }
    EXPECT_EQ(connects, 1) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& s) { return s.startsWith(shown); }))
        << seen.join(QLatin1Char('|')).toStdString();
    click(label(run.form, "Label2_0"));
    EXPECT_EQ(run.ended.count(), 1);
    EXPECT_EQ(run.boxes.count(), 0);
    expectUntouched(stage);
    EXPECT_LE(QFileInfo(stage.temporary()).size(), 1000);
  }
}

TEST(Updater, CancelKeepsTheFolderAndThePartialFile) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  // The service sends part of the file and then holds the connection open.
  stage.publish({{"stall_after", 150000}});
  stage.writeSettings();
  writeOldClients(stage.folder());
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  QLabel* cancel = label(run.form, "Label2_0");
  bool cancelled = false;
  QObject::connect(run.updater(), &Updater::Progress, &run.form, [&](qint64 received, qint64) {
    if (received < 150000 || cancelled) return;
    cancelled = true;
    // Pressed, the link turns red; released over it, it cancels.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), cancel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &press);
    EXPECT_EQ(cancel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), cancel->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &release);
    EXPECT_EQ(cancel->palette().color(QPalette::WindowText), QColor(255, 160, 32));
  });
  ASSERT_TRUE(run.ended.wait(kWaitMs));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(label(run.form, "Label1")->text(), QStringLiteral("正在下载50.00% 150/300 kb...."));
  EXPECT_EQ(run.form.fillWidth(), 125);
  expectUntouched(stage);
  EXPECT_EQ(stage.folder().read(QStringLiteral("~veltro.exe.tmp")), stage.newClient().left(150000));
}

TEST(Updater, ReleasingOutsideTheCancelLinkDoesNothing) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish({{"close_after", 1000}});
  stage.writeSettings();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  click(label(run.form, "Label2_0"), false);
  EXPECT_EQ(run.ended.count(), 0);
  click(label(run.form, "Label2_0"));
  EXPECT_EQ(run.ended.count(), 1);
}

TEST(Updater, BadCommandLineOrAddressIsRefused) {
  REQUIRE_DEVSERVICE();
  const std::pair<QStringList, QString> cases[] = {
      {{}, QString()},
      {{QStringLiteral("   ")}, QString()},
      {{QStringLiteral("x")}, QStringLiteral("http://my-host.example/")},
      {{QStringLiteral("x")}, QStringLiteral("http://127.0.0.1:99999/")},
      {{QStringLiteral("x")}, QStringLiteral("ftp://a.b/")},
  };
  for (const auto& [arguments, siteRoot] : cases) {
    SCOPED_TRACE(siteRoot.toStdString() + " / " + arguments.join(QLatin1Char(',')).toStdString());
    UpdateStage stage;
    stage.writeSettings(QStringLiteral("-"), siteRoot.isEmpty() ? QStringLiteral("http://a.b/") : siteRoot);
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run(arguments));
    ASSERT_EQ(run.boxes.count(), 1);
    EXPECT_EQ(run.boxes.text(), QStringLiteral("错误的参数"));
    EXPECT_EQ(run.boxes.icon(), QMessageBox::Critical);
    EXPECT_EQ(run.boxes.title(), Form1::kTitle);
    EXPECT_EQ(run.updater(), nullptr);
  }
}

TEST(Updater, TheSiteLinkOpensTheSiteInTheBrowser) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish({{"stall_after", 0}});
  stage.writeSettings();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
  click(label(run.form, "Label2_1"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened[0], QUrl(stage.siteRoot()));
  EXPECT_EQ(run.ended.count(), 0);
  click(label(run.form, "Label2_0"));
}

TEST(Updater, ADeadServerIsTriedAgainAfterAWait) {
  UpdateStage stage;
  stage.writeSettings(QStringLiteral("-"), QStringLiteral("http://127.0.0.1:1/"));
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  QSignalSpy status(run.updater(), &Updater::StatusText);
  QStringList seen;
  while (!seen.contains(QStringLiteral("正在连接到127.0.0.1....")) && status.wait(kWaitMs)) {
    while (!status.isEmpty()) seen << status.takeFirst().at(0).toString();
  }
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_TRUE(seen[0].startsWith(QStringLiteral("SOCKET ERROR:"))) << seen.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(seen.last(), QStringLiteral("正在连接到127.0.0.1...."));
  click(label(run.form, "Label2_0"));
}

TEST(Updater, WhenTheNewClientCannotBePlacedTheOldOnesStay) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  // A folder where the client belongs: the rename fails.
  ASSERT_TRUE(QDir().mkpath(stage.folder().file(QStringLiteral("veltro.exe"))));
  stage.folder().write(QStringLiteral("Veltro_bak.exe"), "older client");
  UpdaterRun run(stage);
  ASSERT_TRUE(run.run());
  EXPECT_EQ(stage.folder().read(QStringLiteral("Veltro_bak.exe")), QByteArray("older client"));
  EXPECT_TRUE(QFileInfo(stage.folder().file(QStringLiteral("veltro.exe"))).isDir());
  EXPECT_FALSE(QFileInfo::exists(stage.started()));
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
}

TEST(UpdaterWindow, ProgressText) {
  const std::tuple<qint64, qint64, const char*> cases[] = {
      {45678, 100000, "正在下载45.68% 45/100 kb...."},
      {5000, 100000, "正在下载05.00% 5/100 kb...."},
      {100000, 100000, "正在下载100.00% 100/100 kb...."},
      {0, 999, "正在下载00.00% 0/0 kb...."},
      {209715200, 209715200, "正在下载100.00% 209715/209715 kb...."},
  };
  for (const auto& [received, total, text] : cases) {
    EXPECT_EQ(Form1::progressText(received, total), QString::fromUtf8(text));
  }
}

TEST(UpdaterWindow, FillFollowsTheFraction) {
  TestFolder folder;
  Form1 form(folder.path());
  const std::pair<double, int> cases[] = {{0, 0}, {0.5, 125}, {1, 251}, {-1, 0}, {2, 251}, {std::nan(""), 0}};
  for (const auto& [value, width] : cases) {
    form.setpVal(value);
    EXPECT_EQ(form.fillWidth(), width) << value;
  }
}

TEST(UpdaterWindow, GeometryAndColours) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish({{"close_after", 0}});
  stage.writeSettings();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  EXPECT_EQ(run.form.size(), QSize(260, 88));
  EXPECT_TRUE(run.form.windowFlags() & Qt::Tool);
  EXPECT_FALSE(run.form.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_EQ(run.form.palette().color(QPalette::Window), QColor(36, 36, 36));
  QLabel* status = label(run.form, "Label1");
  EXPECT_EQ(status->geometry(), QRect(5, 10, 252, 12));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(224, 224, 224));
  QLabel* cancel = label(run.form, "Label2_0");
  EXPECT_EQ(cancel->pos(), QPoint(205, 65));
  EXPECT_EQ(cancel->text(), QStringLiteral("取  消"));
  QLabel* site = label(run.form, "Label2_1");
  EXPECT_EQ(site->pos(), QPoint(5, 55));
  EXPECT_EQ(site->text(), stage.siteRoot());
  EXPECT_TRUE(site->font().underline());
  EXPECT_EQ(site->palette().color(QPalette::WindowText), QColor(255, 160, 32));
  click(cancel);
}

}  // namespace

#include "UpdaterTest.moc"
