/*
 * Drives the gallery window with real mouse clicks and checks what it shows and what it reports.
 * Buttons are found by walking the gallery's children, and the outcome of a click is read from the
 * text of its reported signal. Launchers that open a modal window need their whenModal handler in
 * place before the click, because the checks that follow expect the window to have come and gone.
 * Added sections live in a static list shared by galleries, so a test that adds one takes it out
 * again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "client/ui/Button.h"
#include "client/ui/Gallery.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/upload_msg.h"
#include "client/ui/skin/Fonts.h"
#include "tests/ui/WhenModal.h"

namespace {

TEST(Gallery, ShowsEveryStyleSchemeAndStateAndReportsClicks) {
  Fonts::installSubstitutions();
  Gallery gallery;
  gallery.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
  QApplication::processEvents();
  const QList<Button*> buttons = gallery.findChildren<Button*>();
  // For each style and scheme: up, held down, disabled.
  int shown[8][4][3] = {};
  for (Button* b : buttons) {
    // Disabled is tested first, so a disabled button counts as state 2 however it is drawn.
    const int state = !b->isEnabled() ? 2 : b->drawnState() == Button::State::Down ? 1 : 0;
    // Types and schemes count from 1 and index the table directly, leaving row 0 unused: an
    // enabled, raised button of type 7 and scheme 2 adds to shown[7][2][0]. The caption keeps
    // other buttons out of the count.
    if (b->Caption() == QStringLiteral("确定")) ++shown[b->ButtonType()][b->ColorScheme()][state];
  }
  for (int type = 1; type <= 7; ++type) {
    for (int scheme = 1; scheme <= 3; ++scheme) {
      for (int state = 0; state < 3; ++state)
        EXPECT_EQ(shown[type][scheme][state], 1) << type << " " << scheme << " " << state;
    }
  }
  // The login panel's three, and one with the focus and an access key.
  int login = 0;
  Button* focused = nullptr;
  for (Button* b : buttons) {
    if (b->ButtonType() == 7 && b->ColorScheme() == 2 && !b->ShowFocusRect()) ++login;
    if (b->hasFocus()) focused = b;
  }
  EXPECT_EQ(login, 3);
  ASSERT_NE(focused, nullptr);
  EXPECT_FALSE(focused->accessKey().isNull());

  QString reported;
  QObject::connect(&gallery, &Gallery::reported, [&](const QString& t) { reported = t; });
  QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(reported, QStringLiteral("Click: ") + focused->Caption());
}

// Takes the first button whose caption matches exactly, or null, which callers must check before
// clicking.
Button* launcherNamed(const Gallery& gallery, const QString& caption) {
  for (Button* b : gallery.findChildren<Button*>()) {
    if (b->Caption() == caption) return b;
  }
  return nullptr;
}

TEST(Gallery, PopupLaunchersOpenTheRealWindows) {
  Gallery gallery;
  gallery.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
  QString reported;
  QObject::connect(&gallery, &Gallery::reported, [&](const QString& t) { reported = t; });

  Button* menu = launcherNamed(gallery, QStringLiteral("选择菜单"));
  ASSERT_NE(menu, nullptr);
  bool sawMenu = false;
  whenModal([&](QWidget* w) {
    auto* m = dynamic_cast<MenuSelect*>(w);
    sawMenu = m != nullptr;
    // The index clicked here is the number expected in the report, "MenuChoice: 2". Any other kind
    // of window leaves sawMenu false.
    if (m) QTest::mouseClick(m->item(2), Qt::LeftButton, {}, QPoint(3, 3));
  });
  QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(sawMenu);
  EXPECT_EQ(reported, QStringLiteral("MenuChoice: 2"));

  Button* notice = launcherNamed(gallery, QStringLiteral("提示窗口"));
  ASSERT_NE(notice, nullptr);
  bool sawNotice = false;
  whenModal([&](QWidget* w) {
    sawNotice = w == &upload_msg::instance();
    w->close();
  });
  QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(sawNotice);
  EXPECT_EQ(reported, QStringLiteral("提示窗口已关闭"));
}

TEST(Gallery, AddedSectionsAreBuiltUnderTheirTitle) {
  QWidget* built = nullptr;
  // Sections must be added before the gallery is constructed: the builder is expected to have run
  // by the end of the constructor, without show().
  Gallery::addSection(QStringLiteral("测试 Piece"), [&](QWidget* parent) {
    built = new QLabel(QStringLiteral("piece"), parent);
    return built;
  });
  Gallery gallery;
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->window(), &gallery);
  bool titled = false;
  for (QLabel* l : gallery.findChildren<QLabel*>()) titled = titled || l->text() == QStringLiteral("测试 Piece");
  EXPECT_TRUE(titled);
  // The builder holds a reference to the local variable built, so it must not stay in the shared
  // list for a later gallery to call.
  Gallery::sections().pop_back();
}

}  // namespace
