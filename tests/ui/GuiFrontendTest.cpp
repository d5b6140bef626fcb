/*
 * Exercises the graphical front end's message boxes, input box, notice, status banner and browser
 * opening as a user meets them. The box and notice calls block until answered, so each test first
 * hands whenModal a handler that inspects the window and then clicks or types; the answer comes
 * back as the call's return value. Opening an address doesn't block: it runs an outside program,
 * so those tests wait for a recorded line or a later box. They put a small script named xdg-open
 * on PATH in place of the real opener, which changes the environment of the whole test process.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "client/ui/GuiFrontend.h"
#include "client/ui/SkinMessageBox.h"
#include "client/ui/upload_msg.h"
#include "tests/support/TestFolder.h"
#include "client/ui/BrowserLauncher.h"
#include "tests/ui/WhenModal.h"

namespace {

QLabel* titleBand(QWidget* box) { return box->findChild<QLabel*>(QStringLiteral("dialogTitle")); }

TEST(GuiFrontend, EveryButtonOfEverySetGivesItsAnswer) {
  // Answers and captions run in parallel: captions[j] is the text expected on the button that
  // gives answers[j], so both lists need the same length and order.
  struct Set {
    MsgButtons buttons;
    QList<MsgAnswer> answers;
    QStringList captions;
  };
  const Set sets[] = {
      {MsgButtons::Ok, {MsgAnswer::Ok}, {"确定"}},
      {MsgButtons::OkCancel, {MsgAnswer::Ok, MsgAnswer::Cancel}, {"确定", "取消"}},
      {MsgButtons::AbortRetryIgnore,
       {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore},
       {"中止(&A)", "重试(&R)", "忽略(&I)"}},
      {MsgButtons::YesNoCancel, {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}, {"是(&Y)", "否(&N)", "取消"}},
      {MsgButtons::YesNo, {MsgAnswer::Yes, MsgAnswer::No}, {"是(&Y)", "否(&N)"}},
      {MsgButtons::RetryCancel, {MsgAnswer::Retry, MsgAnswer::Cancel}, {"重试(&R)", "取消"}},
  };
  GuiFrontend gui;
  for (const Set& set : sets) {
    // An answer closes the box, so each one needs a box of its own: the six sets open 13 boxes in
    // all.
    for (int i = 0; i < set.answers.size(); ++i) {
      SCOPED_TRACE(set.captions[i].toStdString());
      whenModal([&](QWidget* modal) {
        auto* box = dynamic_cast<SkinMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("VELTRO"));
        EXPECT_EQ(titleBand(box)->text(), QStringLiteral("VELTRO"));
        const auto pushes = box->findChildren<QPushButton*>();
        // The count catches a surplus button, which the loop over the expected answers would miss.
        ASSERT_EQ(pushes.size(), set.answers.size());
        for (int j = 0; j < set.answers.size(); ++j) EXPECT_EQ(box->button(set.answers[j])->text(), set.captions[j]);
        QTest::mouseClick(box->button(set.answers[i]), Qt::LeftButton);
      });
      EXPECT_EQ(gui.messageBox(QStringLiteral("要继续么？"), kProgramTitle, MsgIcon::Question, set.buttons),
                set.answers[i]);
    }
  }
}

TEST(GuiFrontend, KeysAnswerAsADesktopBoxDoes) {
  struct Case {
    MsgButtons buttons;
    Qt::Key key;
    MsgAnswer expected;
  };
  // Escape gives Cancel where the set has it, and Ok when that is the only button. Return takes
  // Yes, the first button of its set.
  const Case cases[] = {
      {MsgButtons::OkCancel, Qt::Key_Escape, MsgAnswer::Cancel},
      {MsgButtons::Ok, Qt::Key_Escape, MsgAnswer::Ok},
      {MsgButtons::YesNoCancel, Qt::Key_Return, MsgAnswer::Yes},
      {MsgButtons::RetryCancel, Qt::Key_Escape, MsgAnswer::Cancel},
  };
  GuiFrontend gui;
  for (const Case& c : cases) {
    whenModal([&](QWidget* modal) {
      // Keys go to the widget with the focus, as from a real keyboard; the box itself gets them
      // only when nothing has the focus.
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, c.key);
    });
    EXPECT_EQ(gui.messageBox(QStringLiteral("问题"), kProgramTitle, MsgIcon::None, c.buttons), c.expected);
  }
  // Yes/No has no way out but its buttons: Escape leaves it open.
  whenModal([&](QWidget* modal) {
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(modal->isVisible());
    // Since Escape has not closed the box, this click is what ends it; without it the messageBox
    // call below would not return.
    QTest::mouseClick(dynamic_cast<SkinMessageBox*>(modal)->button(MsgAnswer::No), Qt::LeftButton);
  });
  EXPECT_EQ(gui.messageBox(QStringLiteral("问题"), kProgramTitle, MsgIcon::Exclamation, MsgButtons::YesNo),
            MsgAnswer::No);
}

TEST(GuiFrontend, TitleIconAndPlainText) {
  GuiFrontend gui;
  whenModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("VELTRO"));  // an empty title still says VELTRO
    EXPECT_NE(modal->findChild<QLabel*>(QStringLiteral("icon")), nullptr);
    auto* message = modal->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);  // a service text is never markup
    // Compared with the text passed in below, the inner "\r\n" has become "\n" and the line break
    // at the end is gone, while the tags stay as typed characters.
    EXPECT_EQ(message->text(), QStringLiteral("<b>请求成功</b>\n下次更新"));
    QTest::keyClick(modal, Qt::Key_Return);
  });
  gui.messageBox(QStringLiteral("<b>请求成功</b>\r\n下次更新\r\n"), QString(), MsgIcon::Information, MsgButtons::Ok);
  whenModal([&](QWidget* modal) {
    // Without an icon the label isn't created at all, rather than left blank.
    EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("icon")), nullptr);
    QTest::keyClick(modal, Qt::Key_Return);
  });
  gui.messageBox(QStringLiteral("文件已存在"), kProgramTitle, MsgIcon::None, MsgButtons::Ok);
}

TEST(GuiFrontend, InputBoxGivesTheTextOrNothingWhenCancelled) {
  GuiFrontend gui;
  whenModal([&](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("旧的"));
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("VELTRO"));
    // The box opens with the default text in it; without clearing, the typed characters would join
    // it and the answer would not be just "abc123".
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abc123"));
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  });
  EXPECT_EQ(gui.inputBox(QStringLiteral("请输入密码："), kProgramTitle, QStringLiteral("旧的")),
            QStringLiteral("abc123"));

  whenModal([&](QWidget* modal) {
    QTest::keyClicks(modal->findChild<QLineEdit*>(), QStringLiteral("typed"));
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
  });
  // A cancelled box gives nullopt even though text was typed, so callers can tell it from an empty
  // answer.
  EXPECT_EQ(gui.inputBox(QStringLiteral("请输入密码："), kProgramTitle, QString()), std::nullopt);

  whenModal([&](QWidget* modal) { QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Escape); });
  EXPECT_EQ(gui.inputBox(QStringLiteral("请输入密码："), kProgramTitle, QStringLiteral("x")), std::nullopt);

  // Confirming an empty box is an answer, not a cancel.
  whenModal([&](QWidget* modal) {
    modal->findChild<QLineEdit*>()->clear();
    QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Return);
  });
  // An optional without a value doesn't equal QString(), so this comparison passes only for a
  // confirmed, empty text and not for a cancel.
  EXPECT_EQ(gui.inputBox(QStringLiteral("请输入密码："), kProgramTitle, QStringLiteral("x")), QString());
}

TEST(GuiFrontend, NoticeIsTheModalNoticeWindow) {
  GuiFrontend gui;
  whenModal([&](QWidget* modal) {
    // The notice is one shared window: the handler compares addresses, then reads and closes it
    // through instance().
    EXPECT_EQ(modal, &upload_msg::instance());
    EXPECT_EQ(upload_msg::instance().label()->text(), QStringLiteral("空文件或文件太大，请分卷后上传。"));
    QTest::mouseClick(upload_msg::instance().closeButton(), Qt::LeftButton);
  });
  gui.notice(QStringLiteral("空文件或文件太大，请分卷后上传。"));
  // The instance is still there after the notice closes, only hidden.
  EXPECT_FALSE(upload_msg::instance().isVisible());
}

TEST(GuiFrontend, StatusBannerGoesToTheHook) {
  GuiFrontend gui;
  gui.statusBanner(QStringLiteral("无处可去"));  // no main window yet: dropped
  QStringList lines;
  gui.setStatusBanner([&](const QString& text) { lines << text; });
  gui.statusBanner(QStringLiteral("正在登录..."));
  gui.statusBanner(QStringLiteral("登录成功"));
  // The line sent before the hook was set is absent, so early lines aren't kept for later
  // delivery.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("正在登录..."), QStringLiteral("登录成功")}));
}

TEST(GuiFrontend, OpensOnlyWebAddressesInTheBrowser) {
  TestFolder folder;
  // A recording browser opener first on PATH.
  const QString bin = folder.file(QStringLiteral("bin"));
  const QString record = folder.file(QStringLiteral("opened.txt"));
  // The script appends its first argument as one line to the record. arg() fills in only %1, the
  // record's path, and leaves %s for the shell's printf.
  folder.write(QStringLiteral("bin/xdg-open"),
               QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
  // Without the execute permission the script could not be started as a program.
  QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The folder goes in front so that its xdg-open is found before an installed one; the rest of
  // PATH stays usable.
  qputenv("PATH", (bin + QStringLiteral(":") + qEnvironmentVariable("PATH")).toUtf8());
  // These variables can name another browser, which would bypass the recording script.
  qunsetenv("BROWSER");
  qunsetenv("DEFAULT_BROWSER");

  GuiFrontend gui;
  gui.openAddress(QUrl(QStringLiteral("file:///etc/passwd")));
  gui.openAddress(QUrl(QStringLiteral("javascript:alert(1)")));
  // The percent escapes, '&' and ';' must reach the opener unchanged and as a single argument; a
  // shell in between would cut the address at '&'.
  gui.openAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/veltro/search.asp?key=%E7%94%B5%E5%BD%B1&a=1;b")));
  // The opener is a separate process, so the file can exist before its text does. The final
  // newline shows that the line is complete.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QFile::exists(record) && folder.read(QStringLiteral("opened.txt")).endsWith('\n'); }, 10000));
  EXPECT_EQ(folder.read(QStringLiteral("opened.txt")),
            QByteArray("http://127.0.0.1:8080/veltro/search.asp?key=%E7%94%B5%E5%BD%B1&a=1;b\n"));
  const QString log = folder.logText();
  // A refused address leaves a trace in the log, with the address itself.
  EXPECT_NE(log.indexOf(QStringLiteral("{GuiFrontend.openAddress}")), -1);
  EXPECT_NE(log.indexOf(QStringLiteral("file:///etc/passwd")), -1);
}

// A browser that cannot be started is reported, not passed over in silence.
TEST(GuiFrontend, SaysSoWhenTheBrowserCannotBeStarted) {
  TestFolder folder;
  const QString bin = folder.file(QStringLiteral("bin"));
  folder.write(QStringLiteral("bin/xdg-open"), QByteArray("#!/bin/sh\nexit 3\n"));
  QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The file is there only so that the folder exists; it holds no xdg-open.
  folder.write(QStringLiteral("empty/.keep"), {});
  const QByteArray path = qgetenv("PATH");
  GuiFrontend gui;
  // The failure box appears after openAddress has returned, through the front end registered here.
  // It is a local object, so it has to be unregistered before the test ends.
  setFrontend(&gui);
  const QUrl address(QStringLiteral("http://127.0.0.1:8080/pay/reg.asp"));
  // Two ways to fail: in the first folder the opener starts but exits with 3, in the second there
  // is none to start.
  for (const QString& opener : {bin, folder.file(QStringLiteral("empty"))}) {
    SCOPED_TRACE(opener.toStdString());
    qputenv("PATH", opener.toUtf8());
    bool shown = false;
    gui.openAddress(address);
    // PATH is narrowed only around the call. The script still runs meanwhile, because its
    // interpreter is given by full path.
    qputenv("PATH", path);
    // The handler is set only after openAddress, which works because the failure is shown later
    // from the event loop and not inside the call.
    whenModal(
        [&](QWidget* modal) {
          auto* box = dynamic_cast<SkinMessageBox*>(modal);
          ASSERT_NE(box, nullptr);
          QStringList texts;
          for (const QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
          EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(BrowserLauncher::failureText(address)))
              << texts.join('|').toStdString();
          shown = true;
          QTest::keyClick(box, Qt::Key_Return);
        },
        10000);
    // Waiting runs the event loop, which lets the box appear and the handler answer it. It also
    // keeps the local variable shown alive until the handler has set it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
  }
  setFrontend(nullptr);
  EXPECT_NE(folder.logText().indexOf(QStringLiteral("{BrowserLauncher.open}")), -1);
}

}  // namespace
