/*
 * Exercises the popup menu MenuSelect: grid geometry, slot filling, hover and press looks, text
 * colour, screen placement, and what a click, a key or lost focus leaves in MenuChoice. A menu has
 * its count and size fields set first, then Load__ lays out the grid and clears MenuChoice, and
 * only then does setItem fill entries. Tests that run the menu modally arm whenModal before exec,
 * because exec blocks until the menu closes, and read MenuChoice afterwards. That variable
 * outlives a menu, so an empty text in it means nothing was chosen. Grid lengths are in twips, 15
 * to a pixel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "client/state/UserSettings.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "tests/support/TestFolder.h"
#include "tests/ui/WhenModal.h"

namespace {

QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
// The colour expected whenever no usable colour setting is stored.
QColor titleBarColour() { return VbColor::toColor(0x80000002u); }

class MenuSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before a menu loads, so that the colour setting is looked up in this test's own folder
    // and not in the user's configuration.
    qputenv("XDG_CONFIG_HOME", folder.file(QStringLiteral("config")).toUtf8());
    Fonts::installSubstitutions();
  }
  // The storage-mode menu of the upload panel.
  std::unique_ptr<MenuSelect> storageMenu() {
    // Values run from 0 while item numbers run from 1, so item 2 carries the value 1. The last
    // argument 0 of setItem means the next free slot.
    auto menu = std::make_unique<MenuSelect>();
    menu->ITEM_R_OR_C = 0;
    menu->R_OR_C_COUNT = 3;
    menu->ItemCount = 3;
    menu->Item_Width = 20;
    menu->Load__();
    menu->setItem(QStringLiteral("共享"), 0, 0);
    menu->setItem(QStringLiteral("私藏"), 1, 0);
    menu->setItem(QStringLiteral("加锁"), 2, 0);
    menu->move(200, 200);
    return menu;
  }
  TestFolder folder;
};

// The expected top left corner of one item, in twips; item numbers start at 1.
struct Spot {
  int item;
  int left;
  int top;
};
struct LayoutCase {
  const char* name;
  qint16 count;
  // 0 fills downwards and takes count as the number of rows; 1 fills across and takes it as the
  // number of columns.
  qint32 fillRows;  // ITEM_R_OR_C
  // Width and height count in units of 60 twips: 20 gives 1200 and 5 gives 300. Zero takes the
  // default of 1440 by 180.
  qint32 width;
  qint32 height;
  qint16 items;
  // Gaps are 120 twips and the heading takes 360. Two columns of 1200 need 2 × 1200 + 3 × 120 =
  // 2760; one column would need 1440 and is raised to 1800. Eighteen rows of 180 need 18 × 180 +
  // 19 × 120 + 360 = 5880.
  int rows, columns, windowWidth, windowHeight;  // twips
  int itemWidth, itemHeight;
  std::vector<Spot> spots;
};

TEST_F(MenuSelectTest, LaysItemsOutOnTheGrid) {
  const LayoutCase cases[] = {
      {"three items in one column at the minimum width",
       3,
       0,
       20,
       0,
       3,
       3,
       1,
       1800,
       1380,
       1200,
       180,
       {{1, 180, 480}, {2, 180, 780}, {3, 180, 1080}}},
      {"25 categories in columns of 18",
       18,
       0,
       20,
       0,
       25,
       18,
       2,
       2760,
       5880,
       1200,
       180,
       {{1, 180, 480}, {18, 180, 5580}, {19, 1500, 480}, {25, 1500, 2280}}},
      {"rows first with three columns, default item size",
       3,
       1,
       0,
       0,
       7,
       3,
       3,
       4800,
       1380,
       1440,
       180,
       {{1, 180, 480}, {3, 3300, 480}, {4, 180, 780}, {7, 180, 1080}}},
      {"more rows than items are lowered to the count", 10, 0, 20, 0, 4, 4, 1, 1800, 1680, 1200, 180, {{4, 180, 1380}}},
      {"no count: sized for one cell", 0, 0, 20, 5, 0, 1, 1, 1800, 900, 1200, 300, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuSelect menu;
    menu.R_OR_C_COUNT = c.count;
    menu.ITEM_R_OR_C = c.fillRows;
    menu.Item_Width = c.width;
    menu.Item_Height = c.height;
    menu.ItemCount = c.items;
    menu.Load__();
    EXPECT_EQ(menu.rows(), c.rows);
    EXPECT_EQ(menu.columns(), c.columns);
    EXPECT_EQ(menu.size(), Twips::size(c.windowWidth, c.windowHeight));
    // Load__ writes the lowered count back into the field, as when 10 rows are asked for 4 items.
    EXPECT_LE(menu.R_OR_C_COUNT, c.items);
    for (const Spot& s : c.spots) {
      ASSERT_NE(menu.item(s.item), nullptr) << s.item;
      EXPECT_EQ(menu.item(s.item)->geometry(), Twips::rect(s.left, s.top, c.itemWidth, c.itemHeight)) << s.item;
    }
    // A null pointer marks the end of the items, so callers can walk them from 1 until item
    // returns null.
    EXPECT_EQ(menu.item(c.items + 1), nullptr);
    // The close item sits in the top right corner whatever the grid.
    QLabel* close = menu.item(0);
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    EXPECT_EQ(close->geometry(), Twips::rect(c.windowWidth - 400 - 60, 60, 400, 180));
    EXPECT_FALSE(close->isHidden());
    EXPECT_EQ(menu.title()->pos(), Twips::point(120, 120));
    EXPECT_EQ(menu.MenuTitle(), QStringLiteral("请选择："));
  }
}

TEST_F(MenuSelectTest, SetItemFillsTheNextSlotAndIgnoresIndexesBeyondTheCount) {
  MenuSelect menu;
  menu.R_OR_C_COUNT = 7;
  menu.ItemCount = 7;
  menu.Item_Width = 20;
  menu.Load__();
  // Index 0 appends, so these five land in slots 1 to 5 whatever their values are.
  for (int i = 1; i <= 5; ++i) menu.setItem(QStringLiteral("项%1").arg(i), i * 10, 0);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FALSE(menu.item(i)->isHidden()) << i;
    EXPECT_EQ(menu.item(i)->text(), QStringLiteral("项%1").arg(i));
  }
  // Slots 6 and 7 stay hidden but the window keeps their room.
  EXPECT_TRUE(menu.item(6)->isHidden());
  EXPECT_TRUE(menu.item(7)->isHidden());
  EXPECT_EQ(menu.size(), Twips::size(1800, 7 * 180 + 8 * 120 + 360));
  EXPECT_EQ(menu.item(7)->geometry(), Twips::rect(180, 6 * 180 + 7 * 120 + 360, 1200, 180));

  // Index 8 is one past the seven slots: the call must neither overwrite an item nor reveal a
  // hidden one.
  menu.setItem(QStringLiteral("越界"), 99, 8);
  for (int i = 1; i <= 7; ++i) EXPECT_NE(menu.item(i)->text(), QStringLiteral("越界")) << i;
  EXPECT_TRUE(menu.item(6)->isHidden());
  EXPECT_TRUE(menu.item(7)->isHidden());

  // An explicit index replaces that item.
  menu.setItem(QStringLiteral("新的"), 42, 2);
  EXPECT_EQ(menu.item(2)->text(), QStringLiteral("新的"));
}

TEST_F(MenuSelectTest, ClickGivesTheValueOrMinusOneForClose) {
  struct Case {
    int clicked;
    QVariant expected;
  };
  for (const Case& c : {Case{2, QVariant(1)}, Case{3, QVariant(2)}, Case{1, QVariant(0)}, Case{0, QVariant(-1)}}) {
    // A leftover value makes the clearing by Load__ visible.
    MenuChoice = QStringLiteral("stale");
    auto menu = storageMenu();
    EXPECT_EQ(MenuChoice, QVariant(QString()));  // cleared by Load__
    whenModal([&](QWidget* modal) {
      EXPECT_EQ(modal, menu.get());
      QTest::mouseClick(menu->item(c.clicked), Qt::LeftButton);
    });
    menu->exec();
    EXPECT_EQ(MenuChoice, c.expected) << c.clicked;
    // Checks the type as well, so that the value 0 of the first item cannot be mistaken for the
    // empty text of a menu closed without a choice.
    EXPECT_EQ(MenuChoice.typeId(), QMetaType::Int) << c.clicked;  // never the empty text
    EXPECT_FALSE(menu->isVisible());
  }
}

TEST_F(MenuSelectTest, PressTurnsRedAndReleaseOutsideChoosesNothing) {
  auto menu = storageMenu();
  whenModal([&](QWidget*) {
    QLabel* item = menu->item(2);
    QTest::mousePress(item, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(textColour(item), QColor(255, 0, 0));
    EXPECT_TRUE(item->font().bold());
    EXPECT_TRUE(item->font().italic());
    // 40 pixels below the item's lower edge: the press began on the item, but only a release over
    // it would choose.
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(5, item->height() + 40));
    EXPECT_EQ(textColour(item), titleBarColour());
    EXPECT_FALSE(item->font().bold());
    EXPECT_FALSE(item->font().italic());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(MenuChoice, QVariant(QString()));
    // The right button does not choose either.
    QTest::mouseClick(menu->item(1), Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    // Ends exec without a choice; otherwise the test would block here.
    QTest::keyClick(menu.get(), Qt::Key_Escape);
  });
  menu->exec();
  EXPECT_EQ(MenuChoice, QVariant(QString()));
}

TEST_F(MenuSelectTest, HoverMarkerFollowsTheItemsAndHidesOverTheSurface) {
  auto menu = storageMenu();
  menu->show();
  // Delivers the move straight to the widget, so the result does not depend on where the real
  // pointer is.
  auto move = [](QWidget* target, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  EXPECT_TRUE(menu->marker()->isHidden());
  move(menu->item(2), QPoint(3, 3));
  EXPECT_FALSE(menu->marker()->isHidden());
  // The marker starts 90 twips left of the item and 45 above it, and is 45 taller at each end: 180
  // + 2 × 45 = 270. For item 2 at 180, 780 that is 90, 735.
  EXPECT_EQ(menu->marker()->geometry(), QRect(menu->item(2)->pos() - Twips::point(90, 45), Twips::size(1200, 270)));
  move(menu->item(3), QPoint(3, 3));
  EXPECT_EQ(menu->marker()->pos(), menu->item(3)->pos() - Twips::point(90, 45));
  // The close item leaves the marker where it was.
  move(menu->item(0), QPoint(3, 3));
  EXPECT_EQ(menu->marker()->pos(), menu->item(3)->pos() - Twips::point(90, 45));
  // The bottom right corner lies outside the items, so the menu itself gets the move.
  move(menu.get(), QPoint(menu->width() - 3, menu->height() - 3));
  EXPECT_TRUE(menu->marker()->isHidden());
  // Behind the labels: lower in the stacking order than every item.
  const QObjectList& children = menu->children();
  // Qt keeps child widgets in stacking order, the lowest first.
  EXPECT_LT(children.indexOf(menu->marker()), children.indexOf(menu->item(1)));
  menu->close();
}

TEST_F(MenuSelectTest, ClosesEmptyWhenAnotherWindowTakesActivation) {
  auto menu = storageMenu();
  QProcess other;
  QProcess focus;
  bool activated = false;
  whenModal([&](QWidget*) {
    // A failed assertion leaves only this lambda; activated then stays false and is checked after
    // exec.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isActiveWindow(); }, 5000));
    activated = true;
    // A window of another program takes the focus, as a click elsewhere on the desktop would.
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+700+700"), QStringLiteral("-title"),
                 QStringLiteral("menu-focus-probe"), QStringLiteral("probe")});
    // The search waits for the probe window to appear, and timeout ends it after 10 seconds if
    // none does.
    focus.start(QStringLiteral("timeout"),
                {QStringLiteral("10"), QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--sync"),
                 QStringLiteral("--name"), QStringLiteral("menu-focus-probe"), QStringLiteral("windowfocus")});
  });
  // Without this guard a menu that ignores the loss of focus would keep exec running for good.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, menu.get(), [&] {
    ADD_FAILURE() << "the menu stayed open";
    menu->done(0);
  });
  guard.start(15000);
  menu->exec();
  guard.stop();
  EXPECT_TRUE(activated);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(MenuChoice, QVariant(QString()));
  focus.waitForFinished(10000);
  // The probe window would stay open waiting for an answer, so it is killed.
  other.kill();
  other.waitForFinished(5000);
}

TEST_F(MenuSelectTest, ColourComesFromTheStoredSetting) {
  struct Case {
    const char* stored;
    QColor expected;
  };
  // The case with nothing stored must come first, since later ones leave their setting behind. Hex
  // values hold blue, green, red from the high byte down: A07814 is red 14, green 78, blue A0.
  // Decimal 255 fills only the low byte, which is red.
  const Case cases[] = {
      {nullptr, titleBarColour()},        {"&H00A07814&", QColor(0x14, 0x78, 0xA0)},
      {"255", QColor(255, 0, 0)},         {"&H80000008", VbColor::toColor(0x80000008u)},
      {"not a colour", titleBarColour()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    if (c.stored) {
      ASSERT_TRUE(UserSettings::SaveSetting(QStringLiteral("TypeSelect"), QStringLiteral("FONTCOLOR"),
                                            QString::fromUtf8(c.stored)));
    }
    MenuSelect menu;
    menu.ItemCount = 2;
    menu.R_OR_C_COUNT = 2;
    menu.Load__();
    EXPECT_EQ(textColour(menu.title()), c.expected);
    EXPECT_EQ(textColour(menu.item(0)), c.expected);
    EXPECT_EQ(textColour(menu.item(2)), c.expected);
  }
}

TEST_F(MenuSelectTest, PlacedBelowItsButtonAndKeptOnTheScreen) {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  QWidget* button = new QWidget(&owner);
  button->setGeometry(30, 40, 80, 20);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  auto menu = storageMenu();
  menu->placeBelow(button);
  EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, 20)));

  button->move(30, 290);
  // Puts the button at bottom − 320 + 290, 30 pixels above the end of the free area, too little
  // for the 92-pixel menu. The wait below therefore needs a screen whose free area reaches past
  // about pixel 930.
  owner.move(100, owner.screen()->availableGeometry().bottom() - 320);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->mapToGlobal(QPoint(0, 0)).y() > 900; }, 5000));
  menu->placeBelow(button);
  EXPECT_LE(menu->geometry().bottom(), owner.screen()->availableGeometry().bottom());
  // Both setters take twips: 1500 is 100 pixels and 3000 is 200.
  menu->setTop(1500);
  menu->setLeft(3000);
  EXPECT_EQ(menu->pos(), QPoint(200, 100));
}

}  // namespace
