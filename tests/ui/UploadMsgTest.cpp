/*
 * Checks the notice window: its modal wait, its text area, its layout and its see-through shape.
 * Mode 1 of showMsg returns only after the window is closed, so those tests hand their checks to
 * whenModal first and then make the call. The checks run while the window is open and end by
 * clicking the close button, which lets the outer call return. Mode 0 leaves the window open
 * without blocking, so its test checks after the call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "client/ui/skin/Fonts.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/upload_msg.h"
#include "tests/ui/WhenModal.h"

namespace {

TEST(UploadMsg, ModalUntilClosedAndASecondMessageOnlyReplacesTheText) {
  Fonts::installSubstitutions();
  upload_msg notice;
  bool secondReturned = false;
  // This has to be registered before showMsg, which blocks: nothing after that call runs until the
  // click inside has closed the window.
  whenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, &notice);
    EXPECT_EQ(notice.label()->text(), QStringLiteral("空间不足"));
    // Another message while the window is open: the call returns at once, the window stays.
    notice.showMsg(QStringLiteral("分类必须选择"), 1);
    secondReturned = true;
    EXPECT_EQ(notice.label()->text(), QStringLiteral("分类必须选择"));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &notice);
    QTest::mouseClick(notice.closeButton(), Qt::LeftButton);
  });
  notice.showMsg(QStringLiteral("空间不足"), 1);
  // Shows that the checks in the lambda ran past the nested call; had that call waited for a close
  // of its own, the click would never have come.
  EXPECT_TRUE(secondReturned);
  EXPECT_FALSE(notice.isVisible());
}

TEST(UploadMsg, MarkupShowsAsTextAndALongNoticeScrollsToItsEnd) {
  Fonts::installSubstitutions();
  upload_msg notice;
  const QString markup =
      QStringLiteral("<font color=red size=7>维护</font><img src=\"file:///usr/share/pixmaps/debian-logo.png\">");
  const QString longNotice =
      QStringLiteral("今晚二十三点起服务器维护，期间无法登录和上传。").repeated(30) + QStringLiteral("完。");
  whenModal([&](QWidget*) {
    QLabel* label = notice.label();
    const int width = notice.labelArea()->viewport()->width();
    // As text, the markup takes the lines its characters take, not a big red word and a picture.
    QLabel asText;
    asText.setTextFormat(Qt::PlainText);
    asText.setWordWrap(true);
    asText.setFont(label->font());
    asText.setText(markup);
    // Both labels have the same font, wrapping and width, so equal heights mean that the tags took
    // up room as characters.
    EXPECT_EQ(label->heightForWidth(width), asText.heightForWidth(width));
    EXPECT_TRUE(label->pixmap().isNull());
    notice.showMsg(longNotice, 1);
    QScrollBar* bar = notice.labelArea()->verticalScrollBar();
    // The scroll range follows the new text only after the layout has run, so it is waited for
    // rather than read at once.
    QTRY_VERIFY(bar->maximum() > 0);
    // A new notice starts at its first line.
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());
    // The end of the notice is inside the viewport once scrolled down.
    const QPoint end = label->mapTo(notice.labelArea()->viewport(), QPoint(0, label->height() - 1));
    // The label's last pixel row, mapped into the viewport, has to lie above the viewport's bottom
    // edge.
    EXPECT_LT(end.y(), notice.labelArea()->viewport()->height());
    EXPECT_EQ(label->text(), longNotice);
    QTest::mouseClick(notice.closeButton(), Qt::LeftButton);
  });
  notice.showMsg(markup, 1);
}

TEST(UploadMsg, LayoutCentredOnTheScreen) {
  upload_msg notice;
  // Before any showMsg the label carries its design text, which the layout below is measured with.
  EXPECT_NE(notice.label()->text().indexOf(QStringLiteral("请勿上传此类文件.")), -1);
  whenModal([&](QWidget*) {
    // At 15 twips to a pixel this is 478 x 118 pixels.
    EXPECT_EQ(notice.size(), Twips::size(7170, 1770));
    EXPECT_EQ(notice.labelArea()->geometry(), Twips::rect(1680, 480, 5175, 735));
    EXPECT_EQ(notice.labelArea()->verticalScrollBar()->maximum(), 0) << "the design text fits";
    EXPECT_EQ(notice.closeButton()->geometry(), Twips::rect(6300, 1400, 795, 300));
    const QPoint centre = notice.screen()->geometry().center();
    // One pixel of slack covers the rounding of centres when a width or height is even.
    EXPECT_LE((notice.geometry().center() - centre).manhattanLength(), 1);
    EXPECT_FALSE(notice.windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_EQ(notice.windowType(), Qt::Tool);  // not in the task bar
    // A press that leaves the close button does not close.
    QTest::mousePress(notice.closeButton(), Qt::LeftButton);
    // The release lands 20 pixels above and to the left of the button, so the press doesn't become
    // a click.
    QTest::mouseRelease(notice.closeButton(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(notice.isVisible());
    QTest::mouseClick(notice.closeButton(), Qt::LeftButton);
  });
  notice.showMsg(notice.label()->text(), 1);
  EXPECT_FALSE(notice.isVisible());
}

TEST(UploadMsg, LayeredAtOpacity240WithSeeThroughCorners) {
  upload_msg notice;
  notice.showMsg(QStringLiteral("读取上传设置失败..."), 0);  // another mode returns at once
  ASSERT_TRUE(notice.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_NEAR(notice.windowOpacity(), 240.0 / 255.0, 0.005);
  // The mask isn't expected to be there when showMsg returns, so the test lets events run for up
  // to five seconds until it is.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.windowHandle()->mask().isEmpty(); }, 5000));
  EXPECT_FALSE(notice.windowHandle()->mask().contains(QPoint(0, 0)));  // the rounded corner shows the key colour
  // Coordinates start at 0, so the last pixel is at width - 1 and height - 1.
  EXPECT_FALSE(notice.windowHandle()->mask().contains(QPoint(notice.width() - 1, notice.height() - 1)));
  EXPECT_TRUE(notice.windowHandle()->mask().contains(QPoint(notice.width() / 2, notice.height() / 2)));
  EXPECT_TRUE(notice.windowHandle()->mask().contains(QPoint(notice.width() / 2, 0)));  // the border itself stays
  notice.close();
}

}  // namespace
