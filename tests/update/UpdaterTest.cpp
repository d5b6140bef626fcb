// The updater's window and download against the dev service's update page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "client/state/AppVersion.h"
#include "platform/ClientVersion.h"
#include "tests/support/DevService.h"
#include "tests/support/FullDisk.h"
#include "tests/update/MessageBoxCatcher.h"
#include "tests/update/UpdateStage.h"
#include "tests/update/Waits.h"
#include "update/BodySink.h"
#include "update/Form1.h"
#include "update/HandGet.h"
#include "update/Updater.h"

// Takes the addresses the updater asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
  // The desktop services look this up by the name "open" when a handler is set, so it has to be
  // known to the meta-object system.
  Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

namespace {

// An upper limit, not a pause: the signal waits return as soon as the signal arrives, so a long
// value costs time just when something fails.
constexpr int kWaitMs = 20000;
// There is no leading slash because the site root it is appended to already ends with one.
const QString kClientPath = QStringLiteral("veltro/client/update/veltro.exe");

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QLabel* label(Form1& form, const char* name) { return form.findChild<QLabel*>(QString::fromLatin1(name)); }

// The events go straight to the widget and are handled before sendEvent() returns, so callers can
// check the effect at once without running the event loop. With releaseInside false the button
// comes up at (-20, -20), outside the widget.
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

// Limits short enough for a test to see every attempt fail.
UpdateLimits quickLimits() {
  UpdateLimits limits;
  // The messages expected below quote this limit as "0.3 秒", so a new value here means new texts
  // there. The number of attempts is likewise repeated in the request counts and in "试了 3 次".
  limits.idleMs = 300;
  limits.firstRetryMs = 20;
  limits.longestRetryMs = 40;
  limits.attempts = 3;
  return limits;
}

// Runs one update in this process until the window ends; the catcher answers message boxes.
class UpdaterRun {
 public:
  explicit UpdaterRun(const UpdateStage& stage, const UpdateLimits& limits = UpdateLimits())
      : form(stage.folder().path(), limits), ended(&form, &Form1::Ended) {}

  bool run(const QStringList& arguments = {
               QStringLiteral("http://www.veltro.example/veltro/client/update/veltro.exe")}) {
    // load() can end the window before it returns, as it does for a bad command line. Waiting then
    // would miss a signal that has already come, so the count is looked at first.
    form.load(arguments);
    return ended.count() > 0 || ended.wait(kWaitMs);
  }
  // Null until load() has created the updater as a child of the form, and still null after a
  // refused command line. Tests that listen to its signals therefore call load() first.
  Updater* updater() { return form.findChild<Updater*>(); }

  // The order of these members matters: the catcher has to be in place before the form can open a
  // box, and the spy needs a finished form to attach to. They are destroyed in reverse, so the spy
  // goes before the form it watches.
  MessageBoxCatcher boxes;
  Form1 form;
  QSignalSpy ended;
};

// Expects the folder to have been filled by writeOldClients(), and compares whole contents, so a
// client replaced by anything else shows up.
void expectUntouched(const UpdateStage& stage) {
  EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")),
            UpdateStage::oldClient(QStringLiteral("veltro.exe"), UpdateStage::kInstalledVersion));
  EXPECT_EQ(stage.folder().read(QStringLiteral("Veltro_bak.exe")),
            UpdateStage::oldClient(QStringLiteral("Veltro_bak.exe"), QStringLiteral("1.9")));
  EXPECT_EQ(stage.folder().read(QStringLiteral("myveltro.exe")), QByteArray("not ours"));
}

// An update that ended without replacing anything: the user was told once, in the client's
// words and buttons, and the old client runs again as it was started before.
void expectToldAndRestarted(const UpdaterRun& run, const UpdateStage& stage, const QString& firstLine) {
  ASSERT_EQ(run.boxes.count(), 1);
  EXPECT_TRUE(run.boxes.text().startsWith(firstLine)) << run.boxes.text().toStdString();
  EXPECT_EQ(run.boxes.icon(), QMessageBox::Critical);
  EXPECT_EQ(run.boxes.buttonText(), QStringLiteral("确定"));
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
  expectUntouched(stage);
  // The restarted client is a process of its own and may write its note after the window has
  // ended, so the file is waited for.
  ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
  // The script prints its name, a space and its arguments. The space before the line end therefore
  // shows that it was started without any.
  EXPECT_EQ(readFile(stage.started()), QByteArray("old veltro.exe \n"));
}

TEST(Updater, ReplacesTheClientAndStartsItWithReinstall) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  stage.writeOldClients();

  UpdaterRun run(stage);
  // The default argument names another host, yet the update comes from the SiteRoot in the
  // settings, as the requests checked below show.
  ASSERT_TRUE(run.run());
  EXPECT_EQ(run.boxes.count(), 0);
  EXPECT_EQ(run.form.windowTitle(), QStringLiteral("veltro.exe - 更新"));
  ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
  // No "old" in front of the name, so the new script ran, and with the argument that tells a
  // client it was just replaced.
  EXPECT_EQ(readFile(stage.started()), QByteArray("veltro.exe reinstall\n"));
  EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), stage.newClient());
  // The download arrives as plain bytes, so the execute bit has to be set by the updater before
  // the client can be started.
  EXPECT_TRUE(QFileInfo(stage.folder().file(QStringLiteral("veltro.exe"))).isExecutable());
  // Veltro_bak.exe goes because its name passes the client-program rule; myveltro.exe does not
  // pass it and stays.
  EXPECT_FALSE(QFileInfo::exists(stage.folder().file(QStringLiteral("Veltro_bak.exe"))));
  EXPECT_EQ(stage.folder().read(QStringLiteral("myveltro.exe")), QByteArray("not ours"));
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));

  // The request as written by hand (with the port, which is not 80), then the signature's.
  const QStringList requests = stage.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(run.boxes.count(), 0);
  const QString root = stage.siteRoot();
  const QString host = root.section(QLatin1Char('/'), 2, 2);
  const QString path = QLatin1Char('/') + root.section(QLatin1Char('/'), 3) + kClientPath;
  EXPECT_EQ(requests[0], QStringLiteral("GET %1 HTTP/1.1\r\nHOST:%2\r\nContent-Type: application/octet-stream\r\n"
                                        "Connection:keep-alive\r\n\r\n")
                             .arg(path, host));
  EXPECT_TRUE(requests[1].startsWith(QStringLiteral("GET %1.minisig HTTP/1.1\r\n").arg(path)));
}

TEST(Updater, TheDeliverableUpdatesAFolderByItself) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  stage.writeOldClients();
  const QString program = stage.folder().file(QStringLiteral("update.bin"));
  // The program is given nothing but an address, so it is the place it runs from that tells it
  // which folder to update and where the settings are.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/update.bin"), program));

  QProcess updater;
  updater.start(program, {QStringLiteral("http://www.veltro.example/veltro/client/update/veltro.exe")});
  // No catcher reaches into another process: if the updater opened a message box it would stay
  // open and this wait would run out.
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
  // The 5000 extra bytes must be dropped, or the client would differ from the one published. The
  // last two rows go wrong for one request and are then served whole, so they need a second
  // attempt to succeed.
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
    stage.writeOldClients();
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run());
    EXPECT_EQ(run.boxes.count(), 0);
    ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
    EXPECT_EQ(stage.folder().read(QStringLiteral("veltro.exe")), stage.newClient());
    EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
  }
}

// A file that does not verify, or that is not newer than the installed client, replaces nothing,
// leaves no temporary file, says so and starts the old client again.
TEST(Updater, UnverifiedOrNotNewerDownloadsReplaceNothing) {
  REQUIRE_DEVSERVICE();
  struct Case {
    const char* what;
    QJsonObject switches;
    const char* reason;  // the message's last line ends so
  };
  // The equal version is refused like the older one, because newer means strictly higher.
  // "update.bin 9.0" carries a high enough version but names another file, so the name is checked
  // as well as the number.
  const Case cases[] = {
      {"tampered body", {{"tamper", true}}, "文件与签名不符"},
      {"no signature", {{"no_signature", true}}, "没有取得签名文件（服务器回应: HTTP/1.1 404 Refused）"},
      {"older release", {{"version", "2.0.8"}}, "已安装 2.0.9，下载的 2.0.8 不是更新的版本"},
      {"the same release again", {{"version", "2.0.9"}}, "已安装 2.0.9，下载的 2.0.9 不是更新的版本"},
      {"signed for another file", {{"comment", "update.bin 9.0"}}, "签名没有注明 veltro.exe 的版本"},
      {"no version named", {{"comment", "veltro.exe for testing"}}, "签名没有注明 veltro.exe 的版本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateStage stage;
    stage.publish(c.switches);
    stage.writeSettings();
    stage.writeOldClients();
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run());
    expectToldAndRestarted(run, stage, Updater::kVerifyFailed);
    // The opening line is the same for all these cases; the ending proves that each was refused
    // for its own reason and not for some other failed check.
    EXPECT_TRUE(run.boxes.text().endsWith(QString::fromUtf8(c.reason))) << run.boxes.text().toStdString();
    EXPECT_EQ(label(run.form, "Label1")->text(), Updater::kVerifyFailed);
  }
}

// What makes an update impossible to check is found before anything is downloaded.
TEST(Updater, NoUsableKeyOrInstalledVersionCostsNoDownload) {
  REQUIRE_DEVSERVICE();
  struct Case {
    const char* what;
    QString key;      // "" = the service's key; "-" = no PublicKey (the built-in release key)
    bool oldClients;  // the folder holds marked clients
    const char* reason;
  };
  // An empty key falls back to the service's own in writeSettings(), so the second row has a good
  // key and fails on the missing version alone.
  const Case cases[] = {
      {"malformed key", QStringLiteral("RWnot-a-key"), true, "没有可用的更新公钥"},
      {"no marked client", {}, false, "无法确定已安装的客户端版本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateStage stage;
    stage.publish();
    stage.writeSettings(c.key);
    if (c.oldClients) {
      stage.writeOldClients();
    } else {
      // The name is that of a client but there is no mark in it, so there is no installed version
      // that a download could be compared with.
      stage.folder().write(QStringLiteral("veltro.exe"), "a client without its version");
    }
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run());
    // expectToldAndRestarted() does not fit here, since the second row's folder is not the one
    // writeOldClients() lays out.
    ASSERT_EQ(run.boxes.count(), 1);
    EXPECT_TRUE(run.boxes.text().startsWith(Updater::kCannotCheck)) << run.boxes.text().toStdString();
    EXPECT_TRUE(run.boxes.text().endsWith(QString::fromUtf8(c.reason))) << run.boxes.text().toStdString();
    // An empty list shows that both checks came before any contact with the server.
    EXPECT_TRUE(stage.requests().isEmpty());
  }
}

TEST(Updater, TheReleaseKeyDoesNotTrustTheServicesSignature) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  // Written by hand because writeSettings() always adds a PublicKey line, and it is the absence of
  // that line that brings in the built-in key.
  stage.folder().write(QStringLiteral("veltroset.ini"),
                       QStringLiteral("[Service]\r\nSiteRoot=%1\r\n").arg(stage.siteRoot()).toLatin1());
  stage.writeOldClients();
  UpdaterRun run(stage);
  ASSERT_TRUE(run.run());
  expectToldAndRestarted(run, stage, Updater::kVerifyFailed);
  EXPECT_TRUE(run.boxes.text().endsWith(QStringLiteral("签名不是用受信任的密钥做的")));
}

// Answers that will not change end the update after one attempt, and write nothing.
TEST(Updater, PermanentFailuresEndAfterOneAttempt) {
  REQUIRE_DEVSERVICE();
  // 300 << 20 is 314572800, more than the 268435456 (256 << 20) named in the message. The
  // announced length is enough for the refusal, so the service never has to deliver that much.
  const std::tuple<const char*, QJsonObject, const char*> cases[] = {
      {"no length", {{"no_length", true}}, "服务器的回应没有给出文件长度"},
      {"not found", {{"status", 404}}, "服务器回应: HTTP/1.1 404 Refused"},
      {"longer than any client",
       {{"length", 300 << 20}},
       "服务器给出的文件过大（314572800 字节，最多接受 268435456 字节）"},
  };
  for (const auto& [what, switches, reason] : cases) {
    SCOPED_TRACE(what);
    UpdateStage stage;
    stage.publish(switches);
    stage.writeSettings();
    stage.writeOldClients();
    UpdaterRun run(stage, quickLimits());
    QStringList shown;
    // Any argument that is not blank will do, as the address comes from the settings. load() must
    // come before the connection below, since the updater does not exist until then.
    run.form.load({QStringLiteral("x")});
    QObject::connect(run.updater(), &Updater::StatusText, [&](const QString& text) { shown << text; });
    ASSERT_TRUE(run.ended.count() > 0 || run.ended.wait(kWaitMs));
    expectToldAndRestarted(run, stage, Updater::kDownloadFailed);
    EXPECT_TRUE(run.boxes.text().endsWith(QString::fromUtf8(reason))) << run.boxes.text().toStdString();
    EXPECT_EQ(stage.requests().size(), 1);
    // The first attempt announces its connection during load(), before the lambda is attached, so
    // seeing this text here would mean a second attempt.
    EXPECT_FALSE(shown.contains(QStringLiteral("正在连接到127.0.0.1....")))
        << shown.join(QLatin1Char('|')).toStdString();
  }
}

// A program folder whose disk is full: the download ends at its first piece, once (no retry can
// help), the client and the folder stay as they were, and the old client runs again once the
// user has read why.
TEST(Updater, AFullDiskEndsTheDownloadWithNothingChanged) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  FullDisk disk(stage.folder().path());
  REQUIRE_FULL_DISK(disk);
  stage.publish();
  stage.writeSettings();
  stage.writeOldClients();
  // Filled last, so that the settings and the old clients still find room.
  disk.fill();
  UpdaterRun run(stage, quickLimits());
  // The old client notes its start in the same folder, so the disk has to have room again by then.
  // Answering the box is the moment to free it: earlier, the download could succeed.
  QObject::connect(&run.boxes, &MessageBoxCatcher::Answered, [&] { disk.release(); });
  ASSERT_TRUE(run.run());
  expectToldAndRestarted(run, stage, Updater::kDownloadFailed);
  EXPECT_TRUE(run.boxes.text().endsWith(QStringLiteral("无法写入临时文件"))) << run.boxes.text().toStdString();
  // One request for the client and none for its signature, because the download never completed.
  EXPECT_EQ(stage.requests().size(), 1);
}

// Network failures are tried again after a wait, a bounded number of times; then the user is told.
TEST(Updater, NetworkFailuresAreTriedAgainThenEnd) {
  REQUIRE_DEVSERVICE();
  // A 503 may pass and is tried again, unlike the 404 above. The two stalls differ in where they
  // happen: right after the head, with no body byte received, and halfway through the 300000
  // bytes. The idle limit has to catch both.
  const std::tuple<const char*, QJsonObject, const char*> cases[] = {
      {"always closed early", {{"close_after", 1000}}, "连接在下载完成前中断）"},
      {"stalls after the head", {{"stall_after", 0}}, "0.3 秒没有收到数据）"},
      {"stalls mid-body", {{"stall_after", 150000}}, "0.3 秒没有收到数据）"},
      {"server busy", {{"status", 503}}, "服务器回应: HTTP/1.1 503 Refused）"},
  };
  for (const auto& [what, switches, reason] : cases) {
    SCOPED_TRACE(what);
    UpdateStage stage;
    stage.publish(switches);
    stage.writeSettings();
    stage.writeOldClients();
    UpdaterRun run(stage, quickLimits());
    QStringList shown;
    run.form.load({QStringLiteral("x")});
    QObject::connect(run.updater(), &Updater::StatusText, [&](const QString& text) { shown << text; });
    ASSERT_TRUE(run.ended.count() > 0 || run.ended.wait(kWaitMs));
    expectToldAndRestarted(run, stage, Updater::kDownloadFailed);
    EXPECT_TRUE(run.boxes.text().endsWith(QString::fromUtf8(reason))) << run.boxes.text().toStdString();
    EXPECT_TRUE(run.boxes.text().contains(QStringLiteral("试了 3 次仍然失败"))) << run.boxes.text().toStdString();
    // As many requests as quickLimits() allows attempts: the bound counts the first try as well as
    // the repeats.
    EXPECT_EQ(stage.requests().size(), 3);
    // Between the attempts the status line says what went wrong.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& text) {
      return text.startsWith(QStringLiteral("SOCKET ERROR:"));
    })) << shown.join(QLatin1Char('|')).toStdString();
  }
}

TEST(Updater, CancelKeepsTheFolderAndThePartialFile) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  // The service sends part of the file and then holds the connection open.
  stage.publish({{"stall_after", 150000}});
  stage.writeSettings();
  stage.writeOldClients();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  QLabel* cancel = label(run.form, "Label2_0");
  bool cancelled = false;
  QObject::connect(run.updater(), &Updater::Progress, &run.form, [&](qint64 received, qint64) {
    // The service stops at 150000 bytes, so at this point everything it will send has arrived and
    // the numbers checked below are exact. The flag keeps a later signal from pressing the link a
    // second time.
    if (received < 150000 || cancelled) return;
    cancelled = true;
    // Pressed, the link turns red; released over it, it cancels.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), cancel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &press);
    EXPECT_EQ(cancel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), cancel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &release);
    // The colour goes back on release even though that same release cancels the update.
    EXPECT_EQ(cancel->palette().color(QPalette::WindowText), QColor(255, 160, 32));
  });
  ASSERT_TRUE(run.ended.wait(kWaitMs));
  EXPECT_TRUE(cancelled);
  // 150000 of 300000 bytes is half, and a kb is 1000 bytes here.
  EXPECT_EQ(label(run.form, "Label1")->text(), QStringLiteral("正在下载50.00% 150/300 kb...."));
  // The full bar is 251 wide; half of that is 125.5, and the fraction is dropped.
  EXPECT_EQ(run.form.fillWidth(), 125);
  expectUntouched(stage);
  // Cancelling differs from a failure: the old client is not started again.
  EXPECT_FALSE(QFileInfo::exists(stage.started()));
  // The partial file is kept and holds exactly the first 150000 bytes, in order and without any of
  // the reply header.
  EXPECT_EQ(stage.folder().read(QStringLiteral("~veltro.exe.tmp")), stage.newClient().left(150000));
}

TEST(Updater, ReleasingOutsideTheCancelLinkDoesNothing) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  // Closing after 1000 bytes keeps the download from completing, so the window can end here by the
  // link alone.
  stage.publish({{"close_after", 1000}});
  stage.writeSettings();
  stage.writeOldClients();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  // No event loop runs between load() and these checks, so the counts show the effect of the
  // clicks and not of the network.
  click(label(run.form, "Label2_0"), false);
  EXPECT_EQ(run.ended.count(), 0);
  click(label(run.form, "Label2_0"));
  EXPECT_EQ(run.ended.count(), 1);
}

TEST(Updater, BadCommandLineOrAddressIsRefused) {
  REQUIRE_DEVSERVICE();
  // The first two rows have a missing or blank argument with a good address; the others have a
  // good argument with an address that cannot be used: a hyphen in the host, a port above 65535
  // and a scheme other than http.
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
    // Nothing has been published, so there is no key or port from the service to fall back on and
    // both settings are given outright.
    stage.writeSettings(QStringLiteral("-"), siteRoot.isEmpty() ? QStringLiteral("http://a.b/") : siteRoot);
    UpdaterRun run(stage);
    ASSERT_TRUE(run.run(arguments));
    ASSERT_EQ(run.boxes.count(), 1);
    EXPECT_EQ(run.boxes.text(), QStringLiteral("错误的参数"));
    EXPECT_EQ(run.boxes.icon(), QMessageBox::Critical);
    EXPECT_EQ(run.boxes.title(), Form1::kTitle);
    EXPECT_EQ(run.boxes.buttonText(), QStringLiteral("确定"));
    // The refusal comes before an updater is created, so no download can have begun.
    EXPECT_EQ(run.updater(), nullptr);
  }
}

TEST(Updater, TheSiteLinkOpensTheSiteInTheBrowser) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  // A reply that stalls before its body keeps the update pending while the link is tried.
  stage.publish({{"stall_after", 0}});
  stage.writeSettings();
  stage.writeOldClients();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
  click(label(run.form, "Label2_1"));
  // Taken back before the catcher goes out of scope, or a later request to open an address would
  // reach a destroyed object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened[0], QUrl(stage.siteRoot()));
  // Opening the site leaves the update running, which is why the cancel link is clicked at the
  // end.
  EXPECT_EQ(run.ended.count(), 0);
  click(label(run.form, "Label2_0"));
}

TEST(Updater, ADeadServerIsTriedAgainAfterAWait) {
  UpdateStage stage;
  // Nothing listens there; the release key built in.
  stage.folder().write(QStringLiteral("veltroset.ini"), "[Service]\r\nSiteRoot=http://127.0.0.1:1/\r\n");
  stage.writeOldClients();
  UpdaterRun run(stage);
  run.form.load({QStringLiteral("x")});
  // Attached after load(), so the first attempt's own connecting line is not recorded and the
  // first text seen is its failure.
  QSignalSpy status(run.updater(), &Updater::StatusText);
  QStringList seen;
  // Each wait returns on a new status text, and the inner loop then takes all that have gathered.
  // The connecting line marks the start of the second attempt and ends the loop; so does a full
  // wait without any text.
  while (!seen.contains(QStringLiteral("正在连接到127.0.0.1....")) && status.wait(kWaitMs)) {
    while (!status.isEmpty()) seen << status.takeFirst().at(0).toString();
  }
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_TRUE(seen[0].startsWith(QStringLiteral("SOCKET ERROR:"))) << seen.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(seen.last(), QStringLiteral("正在连接到127.0.0.1...."));
  // The address never answers and more attempts would follow, so the test ends the update itself.
  click(label(run.form, "Label2_0"));
}

TEST(Updater, WhenTheNewClientCannotBePlacedTheOldOnesStay) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  stage.publish();
  stage.writeSettings();
  // A folder where the client belongs: the rename fails.
  ASSERT_TRUE(QDir().mkpath(stage.folder().file(QStringLiteral("veltro.exe"))));
  // With a folder in the place of veltro.exe this is the one program that can tell the installed
  // version, so it has to carry a valid mark or the update would stop before downloading.
  const QByteArray old = UpdateStage::oldClient(QStringLiteral("Veltro_bak.exe"), UpdateStage::kInstalledVersion);
  stage.folder().write(QStringLiteral("Veltro_bak.exe"), old);
  QFile(stage.folder().file(QStringLiteral("Veltro_bak.exe"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  UpdaterRun run(stage);
  ASSERT_TRUE(run.run());
  // The old client is still whole after the failed rename, so old programs may be removed only
  // once the new one is in place.
  EXPECT_EQ(stage.folder().read(QStringLiteral("Veltro_bak.exe")), old);
  EXPECT_TRUE(QFileInfo(stage.folder().file(QStringLiteral("veltro.exe"))).isDir());
  EXPECT_FALSE(QFileInfo::exists(stage.temporary()));
  // The client that is left runs again, as the new one would have.
  ASSERT_TRUE(Waits::forFile(stage.started(), kWaitMs));
  // The one client that can still be started is run under its own name and without "reinstall",
  // since nothing was installed.
  EXPECT_EQ(readFile(stage.started()), QByteArray("old Veltro_bak.exe \n"));
}

// Notes what a download hands it.
class RecordingSink : public BodySink {
 public:
  // The byte count starts over with each body, while begun keeps counting, so a test can tell a
  // sink never started from one that received nothing.
  bool begin() override {
    ++begun;
    bytes = 0;
    return true;
  }
  bool take(const QByteArray& piece) override {
    bytes += piece.size();
    return true;
  }
  void end() override {}

  int begun = 0;
  qint64 bytes = 0;
};

// A body longer than the most taken is refused on its announced length, before the sink begins:
// nothing is written, so the disk is not filled first. Up to the most it is taken whole.
TEST(UpdateDownload, TheLongestBodyIsCheckedBeforeAnythingIsWritten) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage(300000);
  stage.publish();
  const QUrl root(stage.siteRoot());
  // The limit is inclusive: a body of 300000 bytes is refused when the most is 299999 and taken
  // when it is 300000.
  const std::tuple<qint64, bool> cases[] = {{299999, false}, {300000, true}};
  for (const auto& [most, taken] : cases) {
    SCOPED_TRACE(most);
    RecordingSink sink;
    HandGet get;
    QSignalSpy done(&get, &HandGet::Done);
    QSignalSpy failed(&get, &HandGet::Failed);
    // The first of the three limits is the time to connect and the last the largest body.
    get.start(root.host(), root.port(), root.path() + kClientPath, &sink, {kWaitMs, kWaitMs, most});
    // Waits for either signal, so that the wrong outcome fails at once instead of after the full
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, kWaitMs));
    if (taken) {
      EXPECT_EQ(sink.begun, 1);
      EXPECT_EQ(sink.bytes, 300000);
    } else {
      ASSERT_EQ(failed.size(), 1);
      // Permanent, because another attempt would be told the same length.
      EXPECT_EQ(failed[0][0].value<HandGet::Failure>(), HandGet::Failure::Permanent);
      EXPECT_EQ(sink.begun, 0);
      EXPECT_EQ(sink.bytes, 0);
    }
  }
}

// A server whose queue of connections is full answers no new one: the connect limit ends the
// attempt as a network failure.
TEST(UpdateDownload, AConnectionNotMadeInTimeIsANetworkFailure) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, so the system picks a free one, and getsockname() below reads back
  // which.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const quint16 port = ntohs(address.sin_port);
  // Fill the queue; nothing is ever accepted.
  std::vector<std::unique_ptr<QTcpSocket>> waiting;
  // A backlog of 0 leaves room for very few connections, and three are meant to be more than that.
  // The sockets are kept in the vector because closing them could make room again. Those that do
  // not fit time out after 200 ms, and that result is ignored.
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(std::make_unique<QTcpSocket>());
    waiting.back()->connectToHost(QHostAddress::LocalHost, port);
    waiting.back()->waitForConnected(200);
  }
  RecordingSink sink;
  HandGet get;
  QSignalSpy failed(&get, &HandGet::Failed);
  QSignalSpy sending(&get, &HandGet::Sending);
  // Here the connect limit is the short one, 300 ms, so it has to be what ends the attempt.
  get.start(QStringLiteral("127.0.0.1"), port, QStringLiteral("/x"), &sink, {300, kWaitMs, 1000});
  ASSERT_TRUE(failed.wait(kWaitMs));
  // Sending means that a connection was made after all, so the connect limit cannot be tested on
  // such a system.
  if (!sending.isEmpty()) GTEST_SKIP() << "this system accepted past the full queue";
  EXPECT_EQ(failed[0][0].value<HandGet::Failure>(), HandGet::Failure::Network);
  EXPECT_EQ(failed[0][1].toString(), QStringLiteral("0.3 秒内没有连接上服务器"));
  ::close(listener);
}

// The client tells the updater its version by the mark in its bytes, as it is built.
TEST(Updater, TheBuiltClientCarriesItsVersion) {
  // Reads the mark out of the built program without running it. If the mark were missing from the
  // binary, an updater could not tell the installed version and would refuse to update.
  const auto marked = ClientVersion::markedIn(QStringLiteral(VELTRO_PROGRAM_DIR "/veltro.exe"));
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->toString(), QString(Variable::AppVersionText));
}

TEST(UpdaterWindow, ProgressText) {
  // The percentage is rounded and the kb are cut: 45678 of 100000 gives 45.68% but 45 kb, and 999
  // bytes show as 0 kb. Below ten the percentage gets a leading zero. In the 200 MiB row,
  // multiplying the bytes by 100 in 32 bits would overflow.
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
  // Values outside 0 to 1 are held at the ends, and a fraction of a pixel is dropped, as with 0.5
  // of 251. NaN compares false with everything, so a plain range check would let it through; it
  // has to give 0.
  const std::pair<double, int> cases[] = {{0, 0}, {0.5, 125}, {1, 251}, {-1, 0}, {2, 251}, {std::nan(""), 0}};
  for (const auto& [value, width] : cases) {
    form.setpVal(value);
    EXPECT_EQ(form.fillWidth(), width) << value;
  }
}

TEST(UpdaterWindow, GeometryAndColours) {
  REQUIRE_DEVSERVICE();
  UpdateStage stage;
  // The connection is closed before any body arrives, so the download cannot finish while the
  // window is looked at.
  stage.publish({{"close_after", 0}});
  stage.writeSettings();
  stage.writeOldClients();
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
  // The link shows the root from the settings, so its text differs with each stage and is not a
  // fixed caption.
  EXPECT_EQ(site->text(), stage.siteRoot());
  EXPECT_TRUE(site->font().underline());
  EXPECT_EQ(site->palette().color(QPalette::WindowText), QColor(255, 160, 32));
  // Ends the pending update before the form and the stage are destroyed.
  click(cancel);
}

}  // namespace

#include "UpdaterTest.moc"
