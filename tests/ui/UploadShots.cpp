// The upload panel's screenshots for the README: each face is driven as a user would and taken
// from the X screen (import -window root, which includes the web content), cut to the window.
// Run by scripts/upload-screenshots; VELTRO_SHOTS_DIR names the folder for the PNGs.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>

#include "client/state/Variable.h"
#include "tests/ui/UploadPanelFixture.h"

namespace {

class UploadShots : public UploadPanelTest {
 protected:
  // Takes the window (and what lies over it) once the page and the widgets have drawn.
  void shoot(const QString& name, QRect area = {}) {
    settle();
    if (area.isNull()) area = host->frameGeometry();
    const QString dir = qEnvironmentVariable("VELTRO_SHOTS_DIR", QStringLiteral(VELTRO_SOURCE_DIR "/docs/screenshots"));
    const QString out = dir + QStringLiteral("/upload-") + name + QStringLiteral(".png");
    const int status = QProcess::execute(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
         QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
         QStringLiteral("+repage"), out});
    ASSERT_EQ(status, 0) << "import failed for " << out.toStdString();
    printf("%s\n", qPrintable(out));
  }
  // Two animation frames of the page, then the widgets' pending paints.
  void settle() {
    for (int i = 0; i < 2; ++i) {
      bool framed = false;
      host->web()->page()->runJavaScript(QStringLiteral("new Promise(r => requestAnimationFrame(() => r(1)))"),
                                         [&](const QVariant&) { framed = true; });
      if (!QTest::qWaitFor([&] { return framed; }, 3000)) break;
    }
    QCoreApplication::processEvents();
    QApplication::sync();
  }
  // The window and a menu hanging below it.
  QRect withMenu(QWidget* menu) const { return host->frameGeometry().united(menu->frameGeometry()); }

  void chooseFile() {
    helperText = QStringLiteral(
        "[b]周杰伦[/b] 2004 年专辑《七里香》的同名主打歌。\n[list][*]作曲：周杰伦[*]作词：方文山[/list]");
    pick(makeFile(QStringLiteral("周杰伦-七里香.mp3"), 6 << 20));
    ui->inputNext(QStringLiteral("veltro"));
    chooseInMenu(QStringLiteral("加锁"));
    panel().Image2_Click();
  }
};

TEST_F(UploadShots, Faces) {
  host->move(0, 0);
  panel().RefreshMession();
  chooseFile();

  chooseInMenu(QStringLiteral("私藏"),
               [this](MenuSelect* menu) { shoot(QStringLiteral("menu-storage"), withMenu(menu)); });
  panel().Image2_Click();
  ui->inputNext(QStringLiteral("veltro"));
  chooseInMenu(QStringLiteral("加锁"));
  panel().Image2_Click();

  chooseInMenu(
      QStringLiteral("音乐"), [this](MenuSelect* menu) { shoot(QStringLiteral("menu-primary"), withMenu(menu)); },
      [this] {
        chooseInMenu(QStringLiteral("流行"),
                     [this](MenuSelect* menu) { shoot(QStringLiteral("menu-secondary"), withMenu(menu)); });
      });
  panel().Image3_Click();
  shoot(QStringLiteral("chosen"));

  // A running upload: the tick has shown the transfer for a while when the picture is taken.
  QTimer watch;
  watch.setInterval(1);
  int ticks = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const MessionGO* runner = host->runner();
    if (!runner->UpLoading() || runner->FileSize() == 0) return;
    if (ticks == 0 && runner->SendBytes() > runner->FileSize() / 5) {
      host->tick();
      ++ticks;
    } else if (ticks == 1 && runner->SendBytes() > runner->FileSize() * 2 / 5) {
      host->tick();
      watch.stop();
      shoot(QStringLiteral("running"));
    }
  });
  watch.start();
  panel().Image7_Click();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
