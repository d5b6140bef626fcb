#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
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
  EXPECT_TRUE(secondReturned);
  EXPECT_FALSE(notice.isVisible());
}

TEST(UploadMsg, LayoutCentredOnTheScreen) {
  upload_msg notice;
  EXPECT_NE(notice.label()->text().indexOf(QStringLiteral("请勿上传此类文件.")), -1);
  whenModal([&](QWidget*) {
    EXPECT_EQ(notice.size(), Twips::size(7170, 1770));
    EXPECT_EQ(notice.label()->geometry(), Twips::rect(1680, 480, 5175, 735));
    EXPECT_EQ(notice.closeButton()->geometry(), Twips::rect(6300, 1400, 795, 300));
    const QPoint centre = notice.screen()->geometry().center();
    EXPECT_LE((notice.geometry().center() - centre).manhattanLength(), 1);
    EXPECT_FALSE(notice.windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_EQ(notice.windowType(), Qt::Tool);  // not in the task bar
    // A press that leaves the close button does not close.
    QTest::mousePress(notice.closeButton(), Qt::LeftButton);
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.windowHandle()->mask().isEmpty(); }, 5000));
  EXPECT_FALSE(notice.windowHandle()->mask().contains(QPoint(0, 0)));  // the rounded corner shows the key colour
  EXPECT_FALSE(notice.windowHandle()->mask().contains(QPoint(notice.width() - 1, notice.height() - 1)));
  EXPECT_TRUE(notice.windowHandle()->mask().contains(QPoint(notice.width() / 2, notice.height() / 2)));
  EXPECT_TRUE(notice.windowHandle()->mask().contains(QPoint(notice.width() / 2, 0)));  // the border itself stays
  notice.close();
}

}  // namespace
