// The upload panel inside the main window as veltro.exe opens it (MainWindowAssembly), logged in
// through its login panel against the dev service: the description helper as the window wires
// it, and closing the window while a transfer runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "client/install/Module1.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "client/ui/Button.h"
#include "client/ui/Description.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MainWindowAssembly.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/MinFrame.h"
#include "client/ui/WideList.h"
#include "client/ui/btn_loginout.h"
#include "client/ui/frm_upload.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/web/WebView.h"
#include "platform/EventWait.h"
#include "tests/tasks/TasksFixture.h"
#include "tests/ui/WhenModal.h"

namespace {

constexpr int kEditorPage = 109;

// Clicks the item with that text in the menu that opens next, then arms then.
void chooseInMenu(const QString& text, std::function<void()> then = {}) {
  whenModal([=](QWidget* modal) {
    auto* menu = dynamic_cast<MenuSelect*>(modal);
    ASSERT_TRUE(menu) << modal->metaObject()->className();
    if (then) then();
    for (int i = 1; menu->item(i); ++i) {
      if (menu->item(i)->text() == text && !menu->item(i)->isHidden()) {
        QTest::mouseClick(menu->item(i), Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    menu->reject();
  });
}

}  // namespace

class MainWindowUploadTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    Fonts::installSubstitutions();
    TasksKit::registerDigestServer();
    ASSERT_FALSE(Module1::SaveResFile(kEditorPage, QStringLiteral("cache/ubb.mht")).isEmpty());
    ASSERT_TRUE(MessionStore().ensureExists());
    folder->write(QStringLiteral("sound/ok.wav"), "RIFF");
    folder->write(QStringLiteral("sound/security.wav"), "RIFF");
    makeAccount({{QStringLiteral("SpaceSize"), QStringLiteral("1073741824")}});

    window = qobject_cast<btn_loginout*>(MainWindowAssembly::openMainWindow(false).window);
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    LoginPanel* login = window->loginPanel();
    login->nologintext(0)->setText(user);
    QTest::mouseClick(login->nologintext(1), Qt::LeftButton);
    QTest::keyClicks(login->nologintext(1), password);
    QTest::mouseClick(login->Btn_login(), Qt::LeftButton);
    ASSERT_TRUE(window->IsLogin()) << ui->boxes.size();
    window->Timer1().stop();

    panel = window->findChild<frm_upload*>();
    ASSERT_TRUE(panel);
    panel->setFileChooser([this](QWidget*, const QString&, const QString&) { return nextPath; });
    // The upload face, as the menu bar opens it; the editor page loads into the web view.
    QSignalSpy done(window->web(), &WebView::DownloadComplete);
    window->menuClicked(1);
    ASSERT_TRUE(done.wait(20000));
    ASSERT_FALSE(editorArea().isNull());
  }

  void TearDown() override {
    delete window.data();
    ServiceTest::TearDown();
  }

  WebElement editorArea() { return window->web()->Document().getElementById(QStringLiteral("posteditor_textarea")); }
  QString makeNamedFile(const QString& name, qint64 size) const {
    return TasksTest::makeFile(name, size, QRandomGenerator::global()->generate());
  }
  // Picks the file and chooses 音乐 / 流行, which opens the description helper.
  void prepare(const QString& path, std::function<void()> withHelper = {}) {
    nextPath = path;
    panel->Image1_Click();
    ASSERT_TRUE(panel->PropertyEnabled()) << ui->notices.join(u'|').toStdString();
    chooseInMenu(QStringLiteral("音乐"), [withHelper] {
      chooseInMenu(QStringLiteral("流行"), [withHelper] {
        if (withHelper) withHelper();
      });
    });
    panel->Image3_Click();
  }

  // A yes-or-no question to the page's own script.
  bool pageSays(const QString& script) {
    bool answer = false;
    bool came = false;
    window->web()->page()->runJavaScript(script, [&](const QVariant& v) {
      answer = v.toBool();
      came = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!came && clock.elapsed() < 5000) EventWait::step();
    return answer;
  }

  QPointer<btn_loginout> window;
  frm_upload* panel = nullptr;
  QString nextPath;
};

TEST_F(MainWindowUploadTest, AMusicFileAsksTheHelperWithItsTitleAndTheChoiceLandsInTheEditor) {
  QString key;
  QString chosen;
  QStringList listed;
  const auto helper = [&] {
    whenModal([&](QWidget* modal) {
      auto* helperWindow = dynamic_cast<Description*>(modal);
      ASSERT_TRUE(helperWindow) << modal->metaObject()->className();
      key = helperWindow->Key();
      listed = helperWindow->texts();
      ASSERT_FALSE(listed.isEmpty());
      QWidget* entry = helperWindow->WideList1()->label(1);
      QTest::mouseClick(entry, Qt::LeftButton);
      chosen = helperWindow->Text1();
      QTest::mouseDClick(entry, Qt::LeftButton);
    });
  };
  prepare(makeNamedFile(QStringLiteral("七里香.mp3"), 4096), helper);
  // The splitter's title travelled to the service, and the service's suggestion came back.
  EXPECT_EQ(key, QStringLiteral("七里香"));
  EXPECT_FALSE(listed.isEmpty());
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(editorArea().innerText(), chosen);
  // The page took the text in as typed: its counter and its visual face show it.
  const WebDocument doc = window->web()->Document();
  EXPECT_EQ(doc.getElementById(QStringLiteral("length_hint")).innerHTML(),
            QStringLiteral("共 %1 字").arg(chosen.size()));
  doc.getElementById(QStringLiteral("wysiwygmode")).click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !doc.getElementById(QStringLiteral("posteditor_visual")).innerHTML().isEmpty(); }, 5000));
  EXPECT_FALSE(pageSays(QStringLiteral("document.getElementById('posteditor_visual').classList.contains('is-empty')")));

  // The submission empties the editor, and the page counts nothing again.
  panel->Image7_Click();
  EXPECT_EQ(doc.getElementById(QStringLiteral("length_hint")).innerHTML(), QStringLiteral("共 0 字"));
  EXPECT_TRUE(pageSays(QStringLiteral("document.getElementById('posteditor_visual').classList.contains('is-empty')")));
}

TEST_F(MainWindowUploadTest, MinimisingWhileTheHelperIsOpenLeavesTheMainWindowAsItWasAndNoBar) {
  bool restored = false;
  bool barShown = true;
  const auto helper = [&] {
    whenModal([&](QWidget* modal) {
      ASSERT_TRUE(dynamic_cast<Description*>(modal));
      // What a window manager does to the main window when the helper is minimised.
      window->setWindowState(Qt::WindowMinimized);
      restored = QTest::qWaitFor([&] { return !window->isMinimized(); }, 5000);
      barShown = false;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<MinFrame*>(top) && top->isVisible()) barShown = true;
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(QApplication::activeModalWidget(), modal);
      static_cast<QDialog*>(modal)->reject();
    });
  };
  prepare(makeNamedFile(QStringLiteral("七里香.mp3"), 4096), helper);
  EXPECT_TRUE(restored);
  EXPECT_FALSE(barShown);
  // Without a modal window, minimising hands over to the bar as before.
  window->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
}

TEST_F(MainWindowUploadTest, ClosingDuringATransferStopsTheRunEndsTheWindowAndTheNextStartResumes) {
  const QString path = makeNamedFile(QStringLiteral("big.bin"), 64 << 20);
  nextPath = path;
  panel->Image1_Click();
  ASSERT_TRUE(panel->PropertyEnabled());
  chooseInMenu(QStringLiteral("软件"), [] { chooseInMenu(QStringLiteral("工具")); });
  panel->Image3_Click();
  ASSERT_GT(panel->PreparedTask()->mTypeID(), 0);
  editorArea().setInnerText(QStringLiteral("一个大文件的说明文字"));

  MessionGO* runner = window->runner();
  QStringList statuses;
  QObject::connect(runner, &MessionGO::StutesChange, [&](const QString& t) { statuses << t; });
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (runner->SendBytes() > (1 << 20)) {
      watch.stop();
      window->close();
    }
  });
  watch.start();
  panel->Image7_Click();
  EXPECT_TRUE(statuses.contains(QStringLiteral("用户停止了上传任务。"))) << statuses.join(u'|').toStdString();
  QElapsedTimer clock;
  clock.start();
  while (window && clock.elapsed() < 15000) QTest::qWait(10);
  ASSERT_TRUE(window.isNull()) << "the window did not close";
  const QString partial = TasksKit::ftpFolderOf(user) + QLatin1Char('/') + user + QStringLiteral("/big.bin");
  EXPECT_GT(QFileInfo(partial).size(), 0);
  EXPECT_LT(QFileInfo(partial).size(), 64 << 20);

  // The next start: a new session and runner take the stored task up where it stopped.
  ui->boxes.clear();
  ASSERT_TRUE(logIn());
  MessionGO next;
  next.GO();
  EXPECT_TRUE(ui->boxes.isEmpty()) << ui->boxes.first().text.toStdString();  // resumed, no question
  EXPECT_EQ(TasksKit::fileBytes(partial), TasksKit::fileBytes(path));
}
