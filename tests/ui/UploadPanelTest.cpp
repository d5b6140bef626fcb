/*
 * Drives the upload panel as a user would, against the dev service: pick a file, choose lock and
 * categories, submit, stop, resume, delete and drop. The fixture supplies the panel in its host
 * window, scripted dialogs and a record of notices, banners and statuses. Menus and questions
 * block the click that opens them, so their answers are queued before the click. A submit returns
 * after its run has ended unless another run is going on, so results are read straight after it.
 * What reached the service is read through registered(), and what is still waiting through
 * MessionStore.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "client/digest/FileTag.h"
#include "client/state/Variable.h"
#include "client/tasks/UpQuerer.h"
#include "client/ui/FileHandoff.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/HoverPictureButton.h"
#include "client/ui/MouseReportingLink.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/upload_msg.h"
#include "tests/support/DevService.h"
#include "tests/ui/UploadPanelFixture.h"

namespace {

TEST_F(UploadPanelTest, TheWholeUploadFromThePanel) {
  const QString path = makeFile(QStringLiteral("七里香.mp3"), 200000);
  // The scripted helper writes this into the editor once a music category is chosen, so it becomes
  // the description that is sent.
  helperText = QStringLiteral("[b]周杰伦[/b] 七里香");
  pick(path);
  EXPECT_EQ(chooserCalls, QStringList{frm_upload::kChooserTitle + u'|' + frm_upload::kFileFilter});
  EXPECT_TRUE(ui->notices.isEmpty()) << ui->notices.join(u'|').toStdString();
  EXPECT_TRUE(panel().PropertyEnabled());
  EXPECT_EQ(panel().txt_selectfile()->text(), QStringLiteral("七里香.mp3"));
  EXPECT_TRUE(panel().Image(3)->isEnabled());

  // The password prompt comes up inside Image2_Click, after the menu choice, so both answers have
  // to be waiting before that click.
  ui->inputNext(QStringLiteral("s3cret"));
  chooseInMenu(QStringLiteral("加锁"), [](MenuSelect* menu) {
    EXPECT_EQ(shownItems(menu), (QStringList{QStringLiteral("共享"), QStringLiteral("私藏"), QStringLiteral("加锁")}));
  });
  panel().Image2_Click();
  EXPECT_EQ(panel().txt_selectsave()->text(), QStringLiteral("加锁"));
  EXPECT_EQ(ui->inputPrompts, QStringList{QStringLiteral("请输入密码")});
  // The lock types are 0 for 共享, 1 for 私藏 and 2 for 加锁; only the last carries a value.
  EXPECT_EQ(panel().PreparedTask()->FLockType(), 2);
  EXPECT_EQ(panel().PreparedTask()->FLockValue(), QStringLiteral("s3cret"));

  // The primary menu opens under its button and leads to the secondary one, then the helper.
  QPoint primaryAt, secondaryAt;
  // The second choice is registered from inside the first menu, just before its item is clicked,
  // because the secondary menu opens within the same Image3_Click.
  chooseInMenu(
      QStringLiteral("音乐"), [&](MenuSelect* menu) { primaryAt = menu->pos(); },
      [&] { chooseInMenu(QStringLiteral("古典"), [&](MenuSelect* menu) { secondaryAt = menu->pos(); }); });
  panel().Image3_Click();
  // The menu's top left corner meets the button's bottom left corner, compared in screen
  // coordinates because the menu is a window of its own.
  EXPECT_EQ(primaryAt, panel().Image(3)->mapToGlobal(QPoint(0, panel().Image(3)->height())));
  EXPECT_EQ(secondaryAt, panel().Image(4)->mapToGlobal(QPoint(0, panel().Image(4)->height())));
  EXPECT_EQ(panel().txt_selectptype()->text(), QStringLiteral("音乐"));
  EXPECT_EQ(panel().txt_selectmtype()->text(), QStringLiteral("古典"));
  EXPECT_EQ(panel().PreparedTask()->pTypeID(), 1);
  EXPECT_EQ(panel().PreparedTask()->mTypeID(), 102);
  // One opening of the helper for the two menus. The number after the slash is the type handed to
  // it, 1 for music.
  ASSERT_EQ(helperCalls.size(), 1);
  EXPECT_TRUE(helperCalls[0].endsWith(QStringLiteral("/1"))) << helperCalls[0].toStdString();

  // The click stores the task, uploads it and registers it before returning, so the checks below
  // need no waiting.
  panel().Image7_Click();
  EXPECT_TRUE(ui->notices.isEmpty()) << ui->notices.join(u'|').toStdString();
  EXPECT_TRUE(ui->boxes.isEmpty());
  const QJsonArray files = registered();
  ASSERT_EQ(files.size(), 1);
  const QJsonObject file = files[0].toObject();
  // The service gets the name without its extension.
  EXPECT_EQ(file[QStringLiteral("FileName")].toString(), QStringLiteral("七里香"));
  EXPECT_EQ(file[QStringLiteral("Content")].toString(), helperText);
  // Going through QVariant accepts the field as a JSON number or as a string.
  EXPECT_EQ(file[QStringLiteral("FileLockType")].toVariant().toString(), QStringLiteral("2"));
  EXPECT_EQ(file[QStringLiteral("mTypeID")].toVariant().toString(), QStringLiteral("102"));
  // A finished task leaves the store, and so the list in the panel.
  EXPECT_TRUE(MessionStore().RefreshMession().isEmpty());
  EXPECT_TRUE(listLines().isEmpty());
  EXPECT_EQ(host->banners, QStringList{kDone});
  EXPECT_EQ(host->transfersEnded, 1);
  EXPECT_EQ(panel().txt_upload_yy()->text(), QStringLiteral("传输状态：完成."));
  // The panel is back to its start for the next file.
  EXPECT_FALSE(panel().PropertyEnabled());
  EXPECT_EQ(panel().txt_selectfile()->text(), frm_upload::kNoFileText);
  EXPECT_EQ(panel().txt_selectptype()->text(), frm_upload::kNotChosenText);
  EXPECT_EQ(panel().txt_selectsave()->text(), QStringLiteral("共享"));
  EXPECT_EQ(editorArea().innerText(), QString());
  // After a success an empty task takes the old one's place, so the pointer stays usable. A
  // refused pick leaves no task at all.
  EXPECT_TRUE(panel().PreparedTask()->LocalFile().isEmpty());
}

// One pick that has to fail: name labels the case in the test output, and notice is the exact text
// expected, leading line breaks included.
struct Refusal {
  const char* name;
  QString file;
  qint64 size;
  QString notice;
};

TEST_F(UploadPanelTest, EachRefusalOfThePickShowsItsMessageAndDropsTheTask) {
  // The long name is 67 characters plus the 4 of ".txt", 71 in all and one over the limit, so the
  // extension counts. The capitals in PART1.RAR and PHP show that case doesn't matter to those
  // checks.
  const QList<Refusal> cases = {
      {"long name", QString(67, QChar(u'长')) + QStringLiteral(".txt"), 10, QStringLiteral("文件名长度须在70字以内")},
      {"blocked word", QStringLiteral("病毒样本.txt"), 10, QStringLiteral("\r\n文件名含有被禁止的字符串：,病毒")},
      {"split archive", QStringLiteral("Song.PART1.RAR"), 1000,
       QStringLiteral("\r\n压缩包分卷太小。\r\n压缩分卷不能小于50MB。")},
      {"empty file", QStringLiteral("empty.txt"), 0, QStringLiteral("\r\n文件大小为0")},
      {"wrong type", QStringLiteral("page.PHP"), 10, QStringLiteral("不允许上传的文件类型")},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Without an accepted task first, the checks below would also pass on a panel that had never
    // held one, and would not show that the refusal drops it.
    prepare(makeFile(QStringLiteral("good.txt"), 10));  // an accepted task before
    // Leaves the refusal's own message as the only one, so the exact comparison below also catches
    // a second notice.
    ui->notices.clear();
    pick(makeFile(c.file, c.size));
    EXPECT_EQ(ui->notices, QStringList{c.notice});
    EXPECT_FALSE(panel().PreparedTask());
    EXPECT_FALSE(panel().PropertyEnabled());
    EXPECT_FALSE(panel().Image(2)->isEnabled());
    EXPECT_EQ(panel().txt_selectptype()->text(), frm_upload::kNotChosenText);
    // The refused file's name stays on show although its task is gone.
    EXPECT_EQ(panel().txt_selectfile()->text(), c.file);
  }
}

TEST_F(UploadPanelTest, TheFreeSpaceTakesAFileOfItsSizeAndNotOneByteMore) {
  // Free space is 5000 - 1000 = 4000 bytes, so a file of 4000 fits and one of 4001 doesn't.
  Variable::CurUser.SpaceSize = QStringLiteral("5000");
  Variable::CurUser.FileSize = QStringLiteral("1000");
  pick(makeFile(QStringLiteral("fits.bin"), 4000));
  EXPECT_TRUE(ui->notices.isEmpty());
  EXPECT_TRUE(panel().PropertyEnabled());
  pick(makeFile(QStringLiteral("too-big.bin"), 4001));
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("空间不足")});
  // The task accepted for the first file is dropped too; the refused pick does not fall back to
  // it.
  EXPECT_FALSE(panel().PreparedTask());
  EXPECT_FALSE(panel().PropertyEnabled());
}

TEST_F(UploadPanelTest, AKnownFileIsAnnouncedWithItsPageAndStillAccepted) {
  const QString path = makeFile(QStringLiteral("known.bin"), 3000);
  // The service has to know the tag before the pick, which is when the panel asks about the file.
  TasksKit::uploadControl({{QStringLiteral("tag"), SubM::GetFileTag(path)}, {QStringLiteral("fid"), 1234}});
  pick(path);
  // The page number in the address is the fid the service answered with.
  EXPECT_EQ(ui->notices, QStringList{kFileViewNotice + Variable::SiteRoot() + QStringLiteral("fileview-1234.html")});
  ASSERT_TRUE(panel().PreparedTask());
  // The known id stays with the task, which remains ready to submit despite the notice.
  EXPECT_EQ(panel().PreparedTask()->FID(), 1234);
  EXPECT_TRUE(panel().PropertyEnabled());
}

TEST_F(UploadPanelTest, TheMessagesGoToTheNoticeWindow) {
  GuiFrontend windows(host.get());
  // Messages now open real windows instead of being recorded, so the refused pick below blocks
  // until its notice is closed.
  setFrontend(&windows);
  QString shown;
  whenModal([&](QWidget* modal) {
    if (modal != &upload_msg::instance()) {
      ADD_FAILURE() << "another window opened: " << modal->metaObject()->className();
      // An unexpected dialog is rejected as well as reported; left open, it would keep the pick
      // from ever returning.
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    shown = upload_msg::instance().label()->text();
    QTest::mouseClick(upload_msg::instance().closeButton(), Qt::LeftButton);
  });
  pick(makeFile(QStringLiteral("script.asp"), 10));
  // The scripted frontend goes back in before windows is destroyed at the end of the test, or
  // later messages would go through a dangling pointer.
  setFrontend(ui.get());
  EXPECT_EQ(shown, QStringLiteral("不允许上传的文件类型"));
  EXPECT_FALSE(upload_msg::instance().isVisible());
}

TEST_F(UploadPanelTest, ALockWithoutPasswordStoresTheFileShared) {
  pick(makeFile(QStringLiteral("lock.txt"), 10));
  // An empty QString that isn't null stands for OK pressed on an empty field, a null one for
  // cancel.
  for (const QString& answer : {QString(QLatin1String("")), QString()}) {  // empty, then cancel
    SCOPED_TRACE(answer.isNull() ? "cancel" : "empty");
    ui->inputNext(answer);
    chooseInMenu(QStringLiteral("加锁"));
    panel().Image2_Click();
    // Without a password the choice falls back to shared, in the label as well as in the task.
    EXPECT_EQ(panel().txt_selectsave()->text(), QStringLiteral("共享"));
    EXPECT_EQ(panel().PreparedTask()->FLockType(), 0);
    EXPECT_EQ(panel().PreparedTask()->FLockValue(), QString());
  }
  chooseInMenu(QStringLiteral("私藏"));
  panel().Image2_Click();
  EXPECT_EQ(panel().txt_selectsave()->text(), QStringLiteral("私藏"));
  EXPECT_EQ(panel().PreparedTask()->FLockType(), 1);
  // The close item gives shared as well.
  chooseInMenu(QStringLiteral("关闭"));
  panel().Image2_Click();
  EXPECT_EQ(panel().txt_selectsave()->text(), QStringLiteral("共享"));
  EXPECT_EQ(panel().PreparedTask()->FLockType(), 0);
}

TEST_F(UploadPanelTest, ACategoryListWithAnEmptyEntryKeepsThePositions) {
  // Ids and names are parallel comma lists. The second name is empty, so 电影 has to keep id 3 and 丙
  // id 9; closing the gap would give them 2 and 8.
  const QJsonObject wanted{
      {QStringLiteral("user"), user},
      {QStringLiteral("merge"), true},
      {QStringLiteral("switches"),
       QJsonObject{{QStringLiteral("ptypes"), QJsonArray{QStringLiteral("1,2,3"), QStringLiteral("音乐,,电影")}},
                   {QStringLiteral("mtypes"), QJsonArray{QStringLiteral("7,8,9"), QStringLiteral("甲,,丙")}}}}};
  // The lists are changed before the pick and before any menu opens, so the menus are filled from
  // them.
  DevService::control(QStringLiteral("account"), QJsonDocument(wanted).toJson());
  pick(makeFile(QStringLiteral("film.avi"), 10));
  QStringList primaryItems, secondaryItems;
  int slotCount = 0;
  chooseInMenu(
      QStringLiteral("电影"),
      [&](MenuSelect* menu) {
        primaryItems = shownItems(menu);
        // ItemCount counts the empty slot too, 3 here, while only two items can be seen.
        slotCount = menu->ItemCount;
      },
      [&] { chooseInMenu(QStringLiteral("丙"), [&](MenuSelect* menu) { secondaryItems = shownItems(menu); }); });
  panel().Image3_Click();
  EXPECT_EQ(primaryItems, (QStringList{QStringLiteral("音乐"), QStringLiteral("电影")}));
  EXPECT_EQ(slotCount, 3);
  EXPECT_EQ(secondaryItems, (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
  EXPECT_EQ(panel().PreparedTask()->pTypeID(), 3);
  EXPECT_EQ(panel().PreparedTask()->mTypeID(), 9);
  EXPECT_EQ(panel().txt_selectmtype()->text(), QStringLiteral("丙"));
  // The helper's type isn't the category id: 电影 has id 3 in this list and the helper still gets 2.
  // The key is the file name without its extension.
  EXPECT_EQ(helperCalls, QStringList{QStringLiteral("film/2")});
}

TEST_F(UploadPanelTest, TheCloseItemOfThePrimaryMenuStillOpensTheSecondary) {
  // Starts from 音乐 / 流行, so there is an earlier primary choice for the close item to leave in
  // place.
  prepare(makeFile(QStringLiteral("song.mp3"), 10));
  bool secondaryOpened = false;
  chooseInMenu(QStringLiteral("关闭"), {}, [&] {
    chooseInMenu(QStringLiteral("摇滚"), [&](MenuSelect* menu) {
      secondaryOpened = true;
      // The secondary menu lists the music entries, which shows that it was filled from the kept
      // category.
      EXPECT_EQ(shownItems(menu).first(), QStringLiteral("流行"));
    });
  });
  panel().Image3_Click();
  EXPECT_TRUE(secondaryOpened);
  EXPECT_EQ(panel().txt_selectptype()->text(), QStringLiteral("音乐"));
  EXPECT_EQ(panel().PreparedTask()->pTypeID(), 1);
  // The primary stays at 1 while the secondary moves from 101 to 103.
  EXPECT_EQ(panel().PreparedTask()->mTypeID(), 103);
}

TEST_F(UploadPanelTest, OnlyMusicFilmsAndSoftwareOpenTheDescriptionHelper) {
  pick(makeFile(QStringLiteral("view.jpg"), 10));
  chooseInMenu(QStringLiteral("图片"), {}, [] { chooseInMenu(QStringLiteral("风景")); });
  panel().Image3_Click();
  // Proves that the choice went through, so the missing helper call isn't just the result of a
  // menu that failed.
  EXPECT_EQ(panel().PreparedTask()->mTypeID(), 401);
  EXPECT_TRUE(helperCalls.isEmpty());
  // The categories change again on the same prepared task; no new pick is needed for the helper to
  // open.
  chooseInMenu(QStringLiteral("软件"), {}, [] { chooseInMenu(QStringLiteral("工具")); });
  panel().Image3_Click();
  EXPECT_EQ(helperCalls, QStringList{QStringLiteral("view/3")});
}

TEST_F(UploadPanelTest, TheChosenPictureShowsBesideItsButtonAndIsSentNowhere) {
  prepare(makeFile(QStringLiteral("with-cover.mp3"), 10));
  const QString cover = folder->file(QStringLiteral("files/cover.bmp"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(cover));
  // The pick inside prepare has already recorded a call.
  chooserCalls.clear();
  // The path ends at the first NUL, and what follows must not become part of the file name.
  nextPath = cover + QChar(0) + QStringLiteral("rest of the buffer");
  panel().Image5_Click();
  EXPECT_EQ(chooserCalls, QStringList{frm_upload::kChooserTitle + u'|' + frm_upload::kPictureFilter});
  EXPECT_EQ(panel().chosenPicture(), cover);
  const QImage shown = panel().Image6()->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  // The middle pixel is compared, so scaling or a border at the edges can't affect the result.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
  // Not a picture: nothing changes.
  nextPath = makeFile(QStringLiteral("not-a-picture.jpg"), 10);
  panel().Image5_Click();
  EXPECT_EQ(panel().chosenPicture(), cover);
  // A new pick starts without one.
  pick(makeFile(QStringLiteral("next.mp3"), 10));
  EXPECT_TRUE(panel().chosenPicture().isEmpty());
}

TEST_F(UploadPanelTest, SubmitChecksComeInOrder) {
  // Nothing picked: the file counts as empty.
  panel().Image7_Click();
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("\r\n文件大小为0")});

  // No categories, eggs above flowers: the categories come first.
  pick(makeFile(QStringLiteral("order.txt"), 10));
  // Two checks would fail now, the missing category and 6 eggs against 5 flowers. Seeing only the
  // category notice proves which comes first.
  Variable::CurUser.Egg = 6;
  Variable::CurUser.Flower = 5;
  ui->notices.clear();
  panel().Image7_Click();
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("分类必须选择")});

  chooseInMenu(QStringLiteral("音乐"), {}, [] { chooseInMenu(QStringLiteral("流行")); });
  panel().Image3_Click();
  ui->notices.clear();
  panel().Image7_Click();
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("您的鸡蛋太多(鸡蛋数大于鲜花数)，不能上传文件。")});
  // The refusal comes before anything is stored, so no task is left behind to be sent later.
  EXPECT_TRUE(MessionStore().RefreshMession().isEmpty());

  // An empty description asks; No keeps everything as it was.
  Variable::CurUser.Flower = 6;
  ui->notices.clear();
  // The question comes up inside the click, so its answer is queued first.
  ui->answerNext(MsgAnswer::No);
  panel().Image7_Click();
  // The helper was opened for 音乐, but helperText is empty, so it wrote nothing and the description
  // is still blank.
  ASSERT_EQ(ui->boxes.size(), 1);
  EXPECT_EQ(ui->boxes[0].text, QStringLiteral("不填写任何简介信息，您的文件将不会通过审核，要继续么？"));
  EXPECT_EQ(ui->boxes[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui->boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_TRUE(MessionStore().RefreshMession().isEmpty());
  // After No the task keeps its categories, so the next press goes straight to the question again.
  EXPECT_EQ(panel().PreparedTask()->mTypeID(), 101);
  EXPECT_TRUE(panel().PropertyEnabled());

  // Yes stores it with an empty description, and it is sent.
  ui->answerNext(MsgAnswer::Yes);
  panel().Image7_Click();
  EXPECT_TRUE(ui->notices.isEmpty()) << ui->notices.join(u'|').toStdString();
  ASSERT_EQ(registered().size(), 1);
  EXPECT_EQ(registered()[0].toObject()[QStringLiteral("Content")].toString(), QString());

  // A second press finds the prepared task cleared and stores nothing.
  panel().Image7_Click();
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("\r\n文件大小为0")});
  EXPECT_TRUE(MessionStore().RefreshMession().isEmpty());
  // Still the one file from before: the second press sent nothing.
  EXPECT_EQ(registered().size(), 1);
}

TEST_F(UploadPanelTest, TheDescriptionIsWhatTheUserTyped) {
  prepare(makeFile(QStringLiteral("typed.txt"), 10));
  // Typed into the code area: the value changes, the markup it started with does not.
  ASSERT_TRUE(host->web()->Document().getElementById(QStringLiteral("bbcodemode")).isNull() == false);
  host->web()->setFocus();
  editorArea().click();
  // The page takes the focus asynchronously: type only once the text area has it.
  bool focused = false;
  // The script sets the focus and returns the id of the element that holds it. The answer arrives
  // later through the callback, so the wait below has to keep events running.
  host->web()->page()->runJavaScript(
      QStringLiteral("document.getElementById('posteditor_textarea').focus();"
                     "document.activeElement ? document.activeElement.id : ''"),
      [&](const QVariant& id) { focused = id.toString() == QStringLiteral("posteditor_textarea"); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused; }, 5000));
  // Qt WebEngine takes keyboard input through a child widget, the view's focus proxy. Keys sent to
  // the view itself might not reach the page, so the view is only the fallback.
  QWidget* target = host->web()->focusProxy() ? host->web()->focusProxy() : host->web();
  QTest::keyClicks(target, QStringLiteral("typed by hand"));
  // The page handles the keys on its own time, so the text is polled before submitting; an early
  // submit could send part of it.
  bool typed = QTest::qWaitFor([&] { return editorArea().innerText() == QStringLiteral("typed by hand"); }, 5000);
  ASSERT_TRUE(typed) << editorArea().innerText().toStdString();
  panel().Image7_Click();
  ASSERT_EQ(registered().size(), 1);
  EXPECT_EQ(registered()[0].toObject()[QStringLiteral("Content")].toString(), QStringLiteral("typed by hand"));
}

TEST_F(UploadPanelTest, ASubmitDuringARunStoresTheTaskAndStartsNoSecondRun) {
  // 24 << 20 is 24 MiB, enough for the 1 ms timer to catch the transfer while it is still going.
  const QString first = makeFile(QStringLiteral("first.bin"), 24 << 20);
  const QString second = makeFile(QStringLiteral("second.txt"), 10);
  prepare(first);
  bool submittedDuringRun = false;
  QStringList storedAfterSecond;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Nothing sent yet means the first file isn't on its way, so the timer tries again on its next
    // tick.
    if (host->runner()->SendBytes() <= 0) return;
    // The timer stops before prepare, whose menus run event loops of their own; a further tick
    // there would start this submit again from inside itself.
    watch.stop();
    // Set before prepare, because choosing 音乐 there opens the helper, which copies it into the
    // editor.
    helperText = QStringLiteral("第二个");
    prepare(second);
    panel().Image7_Click();
    // Read right after the nested click returns: still uploading means the click didn't wait for
    // the first file to finish.
    submittedDuringRun = host->runner()->UpLoading();
    storedAfterSecond = MessionStore().RefreshMession();
  });
  watch.start();
  helperText = QStringLiteral("第一个");
  // The first prepare ran with an empty helperText, so the description is written here by hand.
  // Otherwise the submit would stop to ask about it.
  editorArea().setInnerText(helperText);
  panel().Image7_Click();
  ASSERT_TRUE(submittedDuringRun);
  // The nested submit returned while the first file was still on its way, with both stored.
  EXPECT_EQ(storedAfterSecond.size(), 2);
  const QJsonArray files = registered();
  // The run already under way took the second task after the first, and the outer click returned
  // only when both were done.
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].toObject()[QStringLiteral("FileName")].toString(), QStringLiteral("first"));
  EXPECT_EQ(files[1].toObject()[QStringLiteral("FileName")].toString(), QStringLiteral("second"));
  // One banner for each finished task.
  EXPECT_EQ(host->banners, (QStringList{kDone, kDone}));
  EXPECT_TRUE(listLines().isEmpty());
}

TEST_F(UploadPanelTest, StopDuringATransferThenStartResumes) {
  // 64 MiB leaves plenty of the file unsent when the stop comes, soon after the first MiB.
  const QString path = makeFile(QStringLiteral("big.bin"), 64 << 20);
  helperText = QStringLiteral("大文件");
  prepare(path);
  QTimer watch;
  watch.setInterval(1);
  // Stays -1 if the transfer was never seen; otherwise it is the number of statuses before the
  // click, so mid(clickedAt) gives what came after it.
  qsizetype clickedAt = -1;
  QStringList seenAtTheEnd;  // the statuses when the task's end was raised
  // A copy taken at the moment the task's end is raised, to tell which statuses came before it and
  // which only afterwards.
  QObject::connect(host->runner(), &MessionGO::FileUpLoadFinished, [&] { seenAtTheEnd = statuses; });
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (host->runner()->SendBytes() > (1 << 20)) {
      watch.stop();
      host->tick();  // the main window's tick shows the transfer
      clickedAt = statuses.size();
      QTest::mouseClick(panel().duilei(4), Qt::LeftButton);
    }
  });
  watch.start();
  panel().Image7_Click();
  // The stop shows before the connection's goodbyes, which may wait on the server.
  ASSERT_GE(clickedAt, 0);
  // value(0) gives an empty string when no status followed, so the comparison fails cleanly where
  // an index would go out of range.
  EXPECT_EQ(statuses.mid(clickedAt).value(0), QStringLiteral("用户停止了上传任务。"))
      << statuses.mid(clickedAt).join(u'|').toStdString();
  // The disconnect message may come later, but not before the task's end was raised.
  EXPECT_FALSE(seenAtTheEnd.mid(clickedAt).contains(QStringLiteral("主连接已断开.")));
  EXPECT_EQ(statuses.count(QStringLiteral("用户停止了上传任务。")), 1);
  EXPECT_FALSE(host->runner()->UpLoading());
  EXPECT_EQ(panel().txt_upload_yy()->text(), QStringLiteral("传输状态：用户停止了上传任务。"));
  EXPECT_TRUE(panel().load_txt()->text().endsWith(u'%')) << panel().load_txt()->text().toStdString();
  EXPECT_GT(panel().load_img_center()->width(), 0);
  const QStringList lines = listLines();
  ASSERT_EQ(lines.size(), 1);
  // The stopped task stays listed, with 2 in the brackets where an unsent task has 0.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0(2)\tbig.bin\t\t>"))) << lines[0].toStdString();
  const QString partial = TasksKit::ftpFolderOf(user) + QLatin1Char('/') + user + QStringLiteral("/big.bin");
  // What was sent before the stop is kept on the server, and the resume depends on it.
  EXPECT_GT(QFileInfo(partial).size(), 0);
  EXPECT_TRUE(registered().isEmpty());

  // Button 3 starts the run and button 4 above stopped it; this click also returns only when the
  // upload has ended.
  QTest::mouseClick(panel().duilei(3), Qt::LeftButton);
  EXPECT_TRUE(ui->boxes.isEmpty()) << ui->boxes.first().text.toStdString();  // resumes without a question
  ASSERT_EQ(registered().size(), 1);
  // Compares the whole content, so a resume from the wrong offset, with bytes missing or repeated,
  // would show.
  EXPECT_EQ(TasksKit::fileBytes(partial), TasksKit::fileBytes(path));
  EXPECT_TRUE(listLines().isEmpty());
}

TEST_F(UploadPanelTest, DeleteTakesTheSelectedTaskOnly) {
  MessionInfo a, b;
  // Each file is made from its own random seed, so the two tags differ and can serve as keys in
  // the store.
  for (auto [task, name] : {std::pair{&a, "a.txt"}, std::pair{&b, "b.txt"}}) {
    task->setLocalFile(makeFile(QLatin1String(name), 10));
    task->setFETag(SubM::GetFileTag(task->LocalFile()));
    ASSERT_TRUE(task->AddMession());
  }
  // The tasks went into the store directly, not through the panel, so the list is read again
  // before its rows are used.
  panel().RefreshMession();
  ASSERT_EQ(listLines().size(), 2);

  // Nothing selected: nothing happens.
  panel().List1()->clearSelection();
  // Clearing the selection leaves the current row set in Qt, so that is removed as well.
  panel().List1()->setCurrentRow(-1);
  QTest::mouseClick(panel().duilei(2), Qt::LeftButton);
  EXPECT_EQ(listLines().size(), 2);
  EXPECT_EQ(MessionStore().RefreshMession().size(), 2);

  panel().List1()->setCurrentRow(1);
  QTest::mouseClick(panel().duilei(2), Qt::LeftButton);
  // Row 1 was b, so only a is left. A line ends with its task's tag.
  EXPECT_EQ(listLines(), QStringList{QStringLiteral("0(0)\ta.txt\t\t>") + a.FETag()});
  EXPECT_FALSE(UpQuerer::getMession(b.FETag()));
  EXPECT_TRUE(UpQuerer::getMession(a.FETag()));

  // A line whose task has gone from the store is logged and the list shows the store again.
  ASSERT_TRUE(a.Delete());
  panel().List1()->setCurrentRow(0);
  QTest::mouseClick(panel().duilei(2), Qt::LeftButton);
  EXPECT_TRUE(logText().contains(QStringLiteral("{btn_Frm.duilei_Click(2)}"))) << logText().toStdString();
  EXPECT_TRUE(listLines().isEmpty());
}

TEST_F(UploadPanelTest, TheUploadFaceResetsTheTransferColumn) {
  // This is the state after the fixture has opened the upload face. At 15 twips to a pixel the
  // panel stands at (23, 57) and measures 714 x 382.
  EXPECT_EQ(panel().pos(), Twips::point(345, 855));
  EXPECT_EQ(panel().size(), Twips::size(10710, 5730));
  EXPECT_EQ(panel().txt_upload_yy()->text(), QStringLiteral("传送状态：停止"));
  EXPECT_EQ(panel().load_txt()->text(), QStringLiteral("0B/0B 00.00%"));
  EXPECT_EQ(panel().txt_upload_xx()->text(), QStringLiteral("速度：0B/s"));
  EXPECT_EQ(panel().txt_upload_filesize()->text(), QStringLiteral("文件大小：0B"));
  EXPECT_EQ(panel().load_img_center()->width(), 0);
  // The bar: the caps touch at 0, the centre fills the track at 1, out of range is full.
  for (double v : {1.0, -0.2, 1.5}) {
    panel().SetProgressBarVal(v);
    EXPECT_EQ(panel().load_img_right()->geometry().right(), panel().load_img_bg()->geometry().right()) << v;
  }
  panel().SetProgressBarVal(0.5);
  // 203 - 10 - 8 = 185, and half of that is 92 in whole pixels.
  EXPECT_EQ(panel().load_img_center()->width(), (203 - 10 - 8) / 2);
  // The web view stands over the panel, the editor in it.
  EXPECT_GT(host->webBackground()->parentWidget()->children().indexOf(host->webBackground()),
            host->webBackground()->parentWidget()->children().indexOf(&panel()));
}

}  // namespace

TEST_F(UploadPanelTest, TheRulesLinkOpensTheHelpPageInTheBrowser) {
  MouseReportingLink* rules = panel().Label2();
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->text(), QStringLiteral("文件管理条例"));
  // Asks about visibility relative to the panel, so the state of the windows around it doesn't
  // matter.
  EXPECT_TRUE(rules->isVisibleTo(&panel()));
  EXPECT_TRUE(rules->font().bold());
  // Beside the warning, inside the panel.
  EXPECT_TRUE(panel().rect().contains(rules->geometry()));
  QTest::mouseClick(rules, Qt::LeftButton);
  EXPECT_EQ(ui->opened, QList<QUrl>{QUrl(Variable::SiteRoot() + QStringLiteral("soft/help.asp"))});
}

namespace {

// A drag of urls over widget: whether it is accepted, and after a drop whether it was taken.
bool dropOn(QWidget* widget, const QList<QUrl>& urls) {
  // The events only point at the mime data, so it has to outlive both of them.
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // Qt sends no drop to a widget that refused the enter, so the helper stops here as a real drag
  // would.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return drop.isAccepted();
}

// A file dropped on the panel is picked through the dialog's checks; what is not one local
// file is not taken.
TEST_F(UploadPanelTest, ADroppedFileIsPickedThroughTheSameChecks) {
  FileHandoff::acceptDrops(&panel());
  // The receiver captures this test, so it has to be cleared again at the end.
  FileHandoff::setReceiver([this](const QString& file) { panel().pickFile(file); });
  const QString good = makeFile(QStringLiteral("拖放.mp3"), 3000);
  EXPECT_TRUE(dropOn(&panel(), {QUrl::fromLocalFile(good)}));
  ASSERT_TRUE(panel().PreparedTask());
  EXPECT_EQ(panel().PreparedTask()->LocalFile(), good);
  EXPECT_EQ(panel().PreparedTask()->FETag(), SubM::GetFileTag(good));
  EXPECT_TRUE(panel().PropertyEnabled());
  EXPECT_EQ(panel().txt_selectfile()->text(), QStringLiteral("拖放.mp3"));

  // Refused as the dialog's pick is.
  ui->notices.clear();
  // The drop is still taken, because it is one local file. The refusal comes afterwards from the
  // pick's own checks, as a notice.
  EXPECT_TRUE(dropOn(&panel(), {QUrl::fromLocalFile(makeFile(QStringLiteral("empty.txt"), 0))}));
  EXPECT_EQ(ui->notices, QStringList{QStringLiteral("\r\n文件大小为0")});
  EXPECT_FALSE(panel().PreparedTask());

  const QString goodFolder = QFileInfo(good).absolutePath();
  // A folder, two files at once (even the same one twice) and a web address are each turned away.
  EXPECT_FALSE(dropOn(&panel(), {QUrl::fromLocalFile(goodFolder)}));
  EXPECT_FALSE(dropOn(&panel(), {QUrl::fromLocalFile(good), QUrl::fromLocalFile(good)}));
  EXPECT_FALSE(dropOn(&panel(), {QUrl(QStringLiteral("http://127.0.0.1/x.mp3"))}));
  // The name is still that of the last file picked, so none of the three drops reached pickFile.
  EXPECT_EQ(panel().txt_selectfile()->text(), QStringLiteral("empty.txt"));
  // The receiver isn't tied to this test's lifetime. Left in place, it would call into a fixture
  // that has been destroyed.
  FileHandoff::setReceiver({});
}

}  // namespace
