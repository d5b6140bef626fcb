/*
 * Runs Form1 inside the test process and checks each way a start can go. Form_Load() decides
 * between the agreement, the main window, a hand-over, a second client and a temporary folder;
 * when the agreement is shown, a later click or close decides the rest. A start that ends after
 * that reports its exit code through the ended signal, while one decided in Form_Load() reports by
 * its return value. The results are read from the stored count, the installed files, the recorded
 * message boxes and the number of main windows made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "client/startup/AgreementPicture.h"
#include "client/startup/Shape.h"
#include "client/startup/StartupRules.h"
#include "client/ui/GuiFrontend.h"
#include "platform/Paths.h"
#include "tests/startup/StartupFixture.h"
#include "tests/ui/WhenModal.h"

namespace {

using Start = Form1::Start;

// What a complete installation leaves, in the order installedFiles() reports it, since the lists
// are compared element by element.
const QStringList kEverything{QStringLiteral("MessionData.xml"),    QStringLiteral("sound/ok.wav"),
                              QStringLiteral("sound/security.wav"), QStringLiteral("cache/ubb.mht"),
                              QStringLiteral("desktop link"),       QStringLiteral("programs link")};

// Sends a press and a release straight to the form. A release no longer lists its button among
// those held down, hence NoButton there. sendEvent() returns after the event is handled, so
// callers can check the results of a click at once.
void clickAt(QWidget* form, const QPointF& point) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, point, form->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form, &event);
  }
}

// Goes through QRectF because QRect::center() rounds to whole pixels. For Shape1 at (89, 348),
// sized 207 by 33, this gives (192.5, 364.5).
QPointF centreOf(const Shape* shape) { return QRectF(shape->geometry()).center(); }

TEST_F(StartupTest, AFirstStartShowsTheAgreementAndNothingElse) {
  auto form = newForm();
  EXPECT_EQ(form->Form_Load(), Start::AgreementShown);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("VELTRO客户端使用协议"));
  // One row less than the 400 of the picture; the window cuts off the last one.
  EXPECT_EQ(form->size(), QSize(600, 399));
  EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // The shapes stay hidden until the keyboard marks one. The buttons the user sees are part of the
  // picture, and the shapes give the areas that take clicks.
  EXPECT_FALSE(form->Shape1()->isVisible());
  EXPECT_FALSE(form->Shape2()->isVisible());
  EXPECT_EQ(form->Shape1()->geometry(), QRect(89, 348, 207, 33));
  EXPECT_EQ(form->Shape2()->geometry(), QRect(325, 348, 207, 33));
  EXPECT_FALSE(form->Passed());
  EXPECT_EQ(mainWindowsMade, 0);
  EXPECT_TRUE(ui->boxes.isEmpty());
  EXPECT_TRUE(installedFiles().isEmpty());
  // Showing the agreement stores nothing; "(none)" means that no count exists, as opposed to 0.
  EXPECT_EQ(storedCount(), QStringLiteral("(none)"));
}

TEST_F(StartupTest, ThePictureCarriesTheBandAndBothButtonsAtAnyScale) {
  for (const qreal dpr : {1.0, 2.0}) {
    SCOPED_TRACE(dpr);
    const QImage picture = AgreementPicture::render(Agreement::content(), dpr);
    EXPECT_EQ(picture.size(), QSize(600, 400) * dpr);
    // Takes window coordinates and scales them to picture pixels: (300, 399) is read at (600, 798)
    // when the scale is 2.
    const auto at = [&](int x, int y) { return picture.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(300, 2), QColor(20, 120, 160));     // the band behind the title
    EXPECT_EQ(at(300, 200), QColor(243, 253, 228));  // inside the framed rules
    // Six pixels right and four down from the button's corner at (89, 348), clear of the label.
    // The refuse button is probed at the same offset from (325, 348).
    EXPECT_EQ(at(95, 352), QColor(20, 120, 160));    // the accept button's face
    EXPECT_EQ(at(331, 352), QColor(255, 255, 246));  // the refuse button's face
    EXPECT_EQ(at(300, 399), QColor(254, 253, 222));  // the row the window cuts off is plain
    // The labels are drawn on the buttons: their faces are not one colour.
    int labelPixels = 0;
    // Walks 190 points along the middle of the accept button and counts those that differ from its
    // face colour. More than 40 must, which a button without its label would fail.
    for (int x = 100; x < 290; ++x) labelPixels += at(x, 364) == QColor(20, 120, 160) ? 0 : 1;
    EXPECT_GT(labelPixels, 40);
  }
}

TEST_F(StartupTest, AcceptingCountsInstallsRegistersAndOpensTheMainWindowThenTheNextStartGoesStraightThere) {
  {
    // The form lives in its own block because destroying it frees the folder. While it existed,
    // the next form would be turned away as a second instance.
    auto form = newForm();
    ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
    QSignalSpy ended(form.get(), &Form1::ended);
    clickAt(form.get(), centreOf(form->Shape1()));
    // Counting, installing and opening the main window all happen during the click, so they are
    // checked without waiting; the registration is the exception.
    EXPECT_EQ(storedCount(), QStringLiteral("1"));
    EXPECT_EQ(installedFiles(), kEverything);
    EXPECT_EQ(folder->read(QStringLiteral("windows/system32/Digestor.dll")),
              folder->read(QStringLiteral("Digestor.dll")));
    // The registration runs on its own; the window never waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
    EXPECT_EQ(mainWindowsMade, 1);
    ASSERT_TRUE(form->mainWindow());
    EXPECT_TRUE(form->mainWindow()->isVisible());
    EXPECT_TRUE(form->Passed());
    EXPECT_FALSE(form->isVisible());
    // The program goes on with the main window, so no end may be announced.
    EXPECT_EQ(ended.count(), 0);
    form->mainWindow()->close();
  }
  auto next = newForm();
  EXPECT_EQ(next->Form_Load(), Start::MainWindowOpened);
  EXPECT_EQ(mainWindowsMade, 2);
  EXPECT_TRUE(next->Passed());
  EXPECT_FALSE(next->isVisible());
  // The second start opened the main window without an acceptance and leaves the count as it was.
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
  ASSERT_TRUE(next->mainWindow());
  next->mainWindow()->close();
}

TEST_F(StartupTest, AFirstStartFromAPackagedFolderInstallsIntoTheUsersDataFolder) {
  // The marker makes the program folder count as packaged, and the files go to the user's data
  // folder instead.
  folder->write(Paths::kPackageMarker, "veltro\n");
  // Listed after the marker is written, so that the marker belongs to the expected contents.
  const QStringList before = QDir(folder->path()).entryList(QDir::Files);
  {
    auto form = newForm();
    ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
    clickAt(form.get(), centreOf(form->Shape1()));
    EXPECT_EQ(installedFiles(), kEverything);
    EXPECT_EQ(Paths::dataFolder(), home() + QStringLiteral("/.local/share/VELTRO/program"));
    ASSERT_TRUE(form->mainWindow());
    form->mainWindow()->close();
  }
  EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files), before);
  // Checked separately because the listing above covers files and leaves out folders.
  EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("cache"))));
  auto next = newForm();
  // Reaching the main window shows that the check for missing files looks in the data folder too;
  // in the program folder it would find none and ask again.
  EXPECT_EQ(next->Form_Load(), Start::MainWindowOpened);
  ASSERT_TRUE(next->mainWindow());
  next->mainWindow()->close();
}

TEST_F(StartupTest, TheAgreementIsDueOnACountOf0OnReinstallAndWhenAFileIsMissing) {
  // The count is compared as a number: 0.0 equals 0, and text that is no number counts as 0. The
  // reinstall word works in either case but has to be the sole argument, whole: a second argument,
  // or "reinstall x" as one, does not count. Of the installed files, the editor page and the task
  // store make the agreement due when missing, while a missing sound clip does not.
  const struct {
    const char* name;
    QString count;
    QStringList commandLine;
    QString removed;  // a file removed from the installed folder
    Start start;
  } cases[] = {
      {"installed and accepted once", QStringLiteral("1"), {}, {}, Start::MainWindowOpened},
      {"accepted many times", QStringLiteral("12"), {}, {}, Start::MainWindowOpened},
      {"count 0", QStringLiteral("0"), {}, {}, Start::AgreementShown},
      {"a count that is no number", QStringLiteral("many"), {}, {}, Start::AgreementShown},
      // Compared as a number: neither is 0.
      {"a negative count", QStringLiteral("-3"), {}, {}, Start::MainWindowOpened},
      {"a fractional count", QStringLiteral("1.5"), {}, {}, Start::MainWindowOpened},
      {"0 written otherwise", QStringLiteral("0.0"), {}, {}, Start::AgreementShown},
      {"REINSTALL", QStringLiteral("3"), {QStringLiteral("REINSTALL")}, {}, Start::AgreementShown},
      {"reinstall", QStringLiteral("3"), {QStringLiteral("reinstall")}, {}, Start::AgreementShown},
      {"reinstall x",
       QStringLiteral("3"),
       {QStringLiteral("reinstall"), QStringLiteral("x")},
       {},
       Start::MainWindowOpened},
      {"\"reinstall x\"", QStringLiteral("3"), {QStringLiteral("reinstall x")}, {}, Start::MainWindowOpened},
      {"no editor page", QStringLiteral("3"), {}, QStringLiteral("cache/ubb.mht"), Start::AgreementShown},
      {"no task store", QStringLiteral("3"), {}, QStringLiteral("MessionData.xml"), Start::AgreementShown},
      {"no sound clip", QStringLiteral("3"), {}, QStringLiteral("sound/ok.wav"), Start::MainWindowOpened},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new folder and a new count of main windows; otherwise the files, the stored
    // count and mainWindowsMade of the case before would carry over.
    TearDown();
    SetUp();
    // Comes before storeCount() because it leaves a count of 1 itself, which the case then
    // replaces.
    installBefore();
    storeCount(c.count);
    if (!c.removed.isEmpty()) { ASSERT_TRUE(QFile::remove(folder->file(c.removed))); }
    auto form = newForm(c.commandLine);
    EXPECT_EQ(form->Form_Load(), c.start);
    EXPECT_EQ(form->isVisible(), c.start == Start::AgreementShown);
    EXPECT_EQ(mainWindowsMade, c.start == Start::MainWindowOpened ? 1 : 0);
    EXPECT_EQ(storedCount(), c.count);  // deciding changes nothing
    if (form->mainWindow()) form->mainWindow()->close();
  }
}

// Acceptance counts from what this start read, whatever was stored while the agreement was up
// (a refusal or an install from the command line meanwhile).
TEST_F(StartupTest, AcceptanceStoresTheCountReadAtStartPlusOne) {
  // One is added to the value as a number, fraction and sign included, so -3 becomes -2 and 1.5
  // becomes 2.5.
  const std::pair<QString, QString> cases[] = {{QStringLiteral("4"), QStringLiteral("5")},
                                               {QStringLiteral("-3"), QStringLiteral("-2")},
                                               {QStringLiteral("1.5"), QStringLiteral("2.5")}};
  for (const auto& [atStart, stored] : cases) {
    SCOPED_TRACE(atStart.toStdString());
    TearDown();
    SetUp();
    installBefore();
    storeCount(atStart);
    auto form = newForm({QStringLiteral("reinstall")});
    ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
    // Written while the agreement is up. If accepting read the count again, it would store 1 in
    // every case instead of 5, -2 or 2.5.
    storeCount(QStringLiteral("0"));
    clickAt(form.get(), centreOf(form->Shape1()));
    EXPECT_EQ(storedCount(), stored);
    if (form->mainWindow()) form->mainWindow()->close();
  }
}

TEST_F(StartupTest, FoldersAreMatchedWithoutRegardToCase) {
  installBefore();
  // On a file system that tells case apart, a plain lookup of cache/ubb.mht now fails, and the
  // agreement would be shown.
  ASSERT_TRUE(QDir(folder->path()).rename(QStringLiteral("cache"), QStringLiteral("Cache")));
  auto form = newForm();
  EXPECT_EQ(form->Form_Load(), Start::MainWindowOpened);
  if (form->mainWindow()) form->mainWindow()->close();
}

TEST_F(StartupTest, ADeletedEditorPageIsWrittenAgainOnAcceptanceAndPendingTasksSurvive) {
  installBefore();
  // Neither 0 nor accompanied by the reinstall argument, so the missing page alone makes the
  // agreement due.
  storeCount(QStringLiteral("4"));
  const QByteArray tasks = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<MessionData><m/></MessionData>\r\n";
  // Replaces the installed task store with one that holds a task. Accepting must fill in what is
  // missing without overwriting this.
  folder->write(QStringLiteral("MessionData.xml"), tasks);
  const QByteArray page = folder->read(QStringLiteral("cache/ubb.mht"));
  // Without this, an empty page before and an empty one afterwards would compare equal.
  ASSERT_FALSE(page.isEmpty());
  ASSERT_TRUE(QFile::remove(folder->file(QStringLiteral("cache/ubb.mht"))));

  auto form = newForm();
  ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
  clickAt(form.get(), centreOf(form->Shape1()));
  EXPECT_EQ(storedCount(), QStringLiteral("5"));
  EXPECT_EQ(folder->read(QStringLiteral("cache/ubb.mht")), page);
  EXPECT_EQ(folder->read(QStringLiteral("MessionData.xml")), tasks);
  EXPECT_EQ(mainWindowsMade, 1);
  // The registration may still be running when the click returns; the test waits for it before its
  // folder is torn down.
  EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
  if (form->mainWindow()) form->mainWindow()->close();
}

TEST_F(StartupTest, ATemporaryProgramFolderIsRefusedWithTheUnpackMessage) {
  // A name is refused when it contains "temp" or "tmp" anywhere, in any case: At-temp-ts, TEMP,
  // veltro.tmp, Tmpfiles. Items comes close with "tem" but has neither.
  const struct {
    const char* folder;
    bool refused;
  } cases[] = {
      {"Attempts", true}, {"TEMP", true}, {"veltro.tmp", true}, {"Tmpfiles", true}, {"Items", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TearDown();
    SetUp();
    installBefore();
    // The whole staged folder moves into the named one.
    const QString program = folder->file(QString::fromLatin1(c.folder));
    ASSERT_TRUE(QDir().mkpath(program));
    // These two are what a start looks for. Left behind, they would make the agreement due, and
    // Items could not reach the main window.
    for (const QString& entry : {QStringLiteral("MessionData.xml"), QStringLiteral("cache")}) {
      ASSERT_TRUE(QDir().rename(folder->file(entry), program + QLatin1Char('/') + entry));
    }
    // Has to come before the form is loaded, since Form_Load() judges the folder set here.
    Paths::setProgramFolder(program);
    auto form = newForm();
    const Start start = form->Form_Load();
    if (c.refused) {
      EXPECT_EQ(start, Start::TemporaryFolder);
      ASSERT_EQ(ui->boxes.size(), 1);
      // The text carries four spaces on each side when it is handed to the frontend.
      EXPECT_EQ(ui->boxes.front().text, QStringLiteral("    请将所有文件解压后执行本程序。    "));
      EXPECT_EQ(ui->boxes.front().title, QStringLiteral("VELTRO"));
      EXPECT_EQ(ui->boxes.front().icon, MsgIcon::Information);
      EXPECT_EQ(ui->boxes.front().buttons, MsgButtons::Ok);
      EXPECT_EQ(mainWindowsMade, 0);
    } else {
      EXPECT_EQ(start, Start::MainWindowOpened);
      EXPECT_TRUE(ui->boxes.isEmpty());
    }
    EXPECT_FALSE(form->isVisible());
    // Still the 1 left by installBefore(); neither a refused start nor a direct one changes it.
    EXPECT_EQ(storedCount(), QStringLiteral("1"));
    if (form->mainWindow()) form->mainWindow()->close();
  }
}

TEST_F(StartupTest, TheUnpackMessageIsAnInformationBoxTitledVeltro) {
  // The recording frontend is replaced by the real one, so an actual dialog opens and its widgets
  // can be examined.
  GuiFrontend gui;
  setFrontend(&gui);
  const QString program = folder->file(QStringLiteral("Attempts"));
  ASSERT_TRUE(QDir().mkpath(program));
  Paths::setProgramFolder(program);
  QString title;
  QString text;
  bool informationIcon = false;
  // Prepared before Form_Load() because the dialog blocks that call until it is closed. The
  // callback reads the dialog and then presses Return, without which the test would hang.
  whenModal([&](QWidget* box) {
    title = box->windowTitle();
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("message"))) text = message->text();
    informationIcon = box->findChild<QLabel*>(QStringLiteral("icon")) != nullptr;
    QTest::keyClick(box, Qt::Key_Return);
  });
  auto form = newForm();
  EXPECT_EQ(form->Form_Load(), Start::TemporaryFolder);
  EXPECT_EQ(title, QStringLiteral("VELTRO"));
  // The dialog shows the text without the spaces around it that the frontend is given.
  EXPECT_EQ(text, QStringLiteral("请将所有文件解压后执行本程序。"));
  EXPECT_TRUE(informationIcon);
  // The real frontend is a local variable, so the fixture's own has to be back before it goes out
  // of scope.
  setFrontend(ui.get());
}

TEST_F(StartupTest, ASecondStartOutOfTheSameFolderEndsSilently) {
  auto first = newForm();
  ASSERT_EQ(first->Form_Load(), Start::AgreementShown);
  {
    auto second = newForm();
    // The first form still exists and holds the folder, so the second is turned away before it
    // shows or stores anything.
    EXPECT_EQ(second->Form_Load(), Start::SecondInstance);
    EXPECT_FALSE(second->isVisible());
  }
  EXPECT_TRUE(ui->boxes.isEmpty());
  EXPECT_EQ(mainWindowsMade, 0);
  EXPECT_EQ(storedCount(), QStringLiteral("(none)"));
  // Another program folder is another client.
  {
    TestFolder other;
    auto elsewhere = newForm();
    EXPECT_EQ(elsewhere->Form_Load(), Start::AgreementShown);
  }
  // The other folder is gone with its block, so the program folder is set back before the last
  // start.
  Paths::setProgramFolder(folder->path());
  // Once the first has ended the folder is free again.
  first.reset();
  auto later = newForm();
  EXPECT_EQ(later->Form_Load(), Start::AgreementShown);
}

TEST_F(StartupTest, RefusingAndClosingTheWindowStoreZeroAndEndTheProgram) {
  // The ways to say no: the drawn button, the window's close box, and the right mouse button,
  // which presses like the left.
  const struct {
    const char* name;
    std::function<void(Form1*)> act;
  } cases[] = {
      {"the refuse button", [](Form1* form) { clickAt(form, centreOf(form->Shape2())); }},
      {"the close box", [](Form1* form) { form->close(); }},
      {"the refuse button by the right mouse button",
       [](Form1* form) {
         const QPointF at = centreOf(form->Shape2());
         QMouseEvent press(QEvent::MouseButtonPress, at, form->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
         QMouseEvent release(QEvent::MouseButtonRelease, at, form->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                             Qt::NoModifier);
         QApplication::sendEvent(form, &press);
         QApplication::sendEvent(form, &release);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Starting from 5 makes the stored 0 a visible change; with no count before, a refusal that
    // stored nothing would be harder to tell apart.
    storeCount(QStringLiteral("5"));
    auto form = newForm(QStringList{QStringLiteral("reinstall")});
    ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
    QSignalSpy ended(form.get(), &Form1::ended);
    c.act(form.get());
    EXPECT_EQ(storedCount(), QStringLiteral("0"));
    // The end is announced once, although refusing also takes the window away.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.front().front().toInt(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Passed());
    EXPECT_EQ(mainWindowsMade, 0);
    EXPECT_TRUE(installedFiles().isEmpty());
  }
}

TEST_F(StartupTest, WhileTheMainWindowIsBeingMadeClicksAndTheCloseBoxAreHeldOff) {
  // A main window whose making runs the event queue (its own loading) gets the clicks and the
  // close box that arrive meanwhile; none of them may count again or turn into a refusal.
  Form1* formSeen = nullptr;
  int made = 0;
  // The callback runs in the middle of an acceptance and uses that moment to accept again, refuse
  // and close. It reaches the form through a pointer, as the form does not exist yet when the
  // callback is built.
  Form1 form({}, [&]() -> QWidget* {
    ++made;
    clickAt(formSeen, centreOf(formSeen->Shape1()));
    clickAt(formSeen, centreOf(formSeen->Shape2()));
    formSeen->close();
    auto* window = new QWidget;
    // Makes close() at the end of the test delete the window, which has no parent to do it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
  });
  // Must be set before the first click, because the callback follows this pointer.
  formSeen = &form;
  ASSERT_EQ(form.Form_Load(), Start::AgreementShown);
  QSignalSpy ended(&form, &Form1::ended);
  clickAt(&form, centreOf(form.Shape1()));
  EXPECT_EQ(made, 1);
  // A second acceptance let through would give 2, and a refusal or a close would give 0.
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(form.Passed());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
  if (form.mainWindow()) form.mainWindow()->close();
}

TEST_F(StartupTest, WithoutAMainWindowAnAcceptanceEndsTheProgram) {
  // The cast gives the callback a QWidget pointer as its return type; a bare nullptr would give it
  // the type of nullptr.
  Form1 form({}, [] { return static_cast<QWidget*>(nullptr); });
  ASSERT_EQ(form.Form_Load(), Start::AgreementShown);
  QSignalSpy ended(&form, &Form1::ended);
  clickAt(&form, centreOf(form.Shape1()));
  // The acceptance is stored although no window came, so the failure does not undo the user's
  // answer.
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
  ASSERT_EQ(ended.count(), 1);
  // Exit code 1 marks the failure; a refusal and a hand-over end with 0.
  EXPECT_EQ(ended.front().front().toInt(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
}

// A main window that hands over to another program (a restart after damaged settings, the
// updater) ends this one as intended: 0, an acceptance kept, and no failure in the log.
TEST_F(StartupTest, AHandOverInsteadOfAMainWindowEndsTheProgramWith0) {
  // Both passes share one folder. The first installs it and starts directly; in the second the
  // count of 0 makes the agreement due again.
  for (const bool due : {false, true}) {
    SCOPED_TRACE(due ? "after accepting the agreement" : "straight from the start");
    if (due) storeCount(QStringLiteral("0"));
    else installBefore();
    const QString countBefore = storedCount();
    int asked = 0;
    Form1 form({}, [&] {
      ++asked;
      // A result of its own, distinct from a null window, which would end the program with 1 and a
      // failure in the log.
      return MainWindowResult::handedOver();
    });
    QSignalSpy ended(&form, &Form1::ended);
    if (due) {
      ASSERT_EQ(form.Form_Load(), Start::AgreementShown);
      clickAt(&form, centreOf(form.Shape1()));
      ASSERT_EQ(ended.count(), 1);
      EXPECT_EQ(ended.front().front().toInt(), 0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
    } else {
      // No click is involved here, so the return value tells the caller to end and the signal
      // stays silent.
      EXPECT_EQ(form.Form_Load(), Start::HandedOver);
      EXPECT_EQ(ended.count(), 0);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Passed());
    // Accepting turns 0 into 1 and the hand-over keeps it; a direct start leaves the count as
    // found.
    EXPECT_EQ(storedCount(), due ? QStringLiteral("1") : countBefore);
    const QString log = folder->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("已由新启动的程序接替"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("主窗口无法打开"))) << log.toStdString();
  }
}

}  // namespace
