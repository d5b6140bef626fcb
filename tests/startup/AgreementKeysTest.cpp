/*
 * Answers the agreement window without a mouse, once by key events and once through the
 * accessibility interface, and checks that both reach the same result as a click. Moving keys
 * shift a mark between Shape1, which accepts, and Shape2, which refuses; a pressing key then acts
 * on the marked one. The outcome is read from the stored count, the number of main windows made
 * and the ended signal.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include "client/startup/Shape.h"
#include "client/ui/SkinAccessibility.h"
#include "tests/startup/StartupFixture.h"

namespace {

using Start = Form1::Start;

// Without a mouse: Tab (or an arrow) moves a visible mark between the two drawn buttons,
// Enter or Space presses the marked one, Esc refuses.
TEST_F(StartupTest, TheAgreementIsAnsweredFromTheKeyboard) {
  // The last key gives the answer; the keys before it just move the mark.
  struct Case {
    QList<Qt::Key> keys;
    bool accepted;
  };
  // Nothing is marked at first, and the first step in either direction lands on accept. Three Tabs
  // therefore go accept, refuse, accept, and two Backtabs end on refuse.
  const Case cases[] = {
      {{Qt::Key_Tab, Qt::Key_Return}, true},
      {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, true},
      {{Qt::Key_Right, Qt::Key_Enter}, true},
      {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false},
      {{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space}, false},
      {{Qt::Key_Escape}, false},
      {{Qt::Key_Tab, Qt::Key_Escape}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QTest::toString(c.keys.size()));
    // A count of 4 alone would not bring up the agreement; the reinstall argument does. It also
    // tells the outcomes apart: accepting makes it 5, refusing 0.
    storeCount(QStringLiteral("4"));
    auto form = newForm({QStringLiteral("reinstall")});
    ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
    QSignalSpy ended(form.get(), &Form1::ended);
    // Stops before the last key so that the mark can be checked before anything is pressed. With
    // Esc alone the loop does not run.
    for (qsizetype i = 0; i + 1 < c.keys.size(); ++i) QTest::keyClick(form.get(), c.keys[i]);
    // The marked button shows its outline and its mark; the other neither.
    if (c.keys.size() > 1) {
      // If neither button is marked this picks Shape2, and the focusMark() check below fails.
      const Shape* marked = form->Shape1()->focusMark() ? form->Shape1() : form->Shape2();
      const Shape* other = marked == form->Shape1() ? form->Shape2() : form->Shape1();
      EXPECT_TRUE(marked->focusMark());
      EXPECT_TRUE(marked->isVisible());
      EXPECT_FALSE(other->focusMark());
      EXPECT_FALSE(other->isVisible());
      // Esc refuses wherever the mark is: after Tab and Esc the mark stands on accept, yet the
      // answer is no.
      if (c.keys.last() != Qt::Key_Escape) { EXPECT_EQ(marked == form->Shape1(), c.accepted); }
      EXPECT_EQ(mainWindowsMade, 0);  // moving presses nothing
    }
    QTest::keyClick(form.get(), c.keys.last());
    if (c.accepted) {
      EXPECT_EQ(mainWindowsMade, 1);
      EXPECT_EQ(storedCount(), QStringLiteral("5"));
      EXPECT_TRUE(form->Passed());
      ASSERT_TRUE(form->mainWindow());
      form->mainWindow()->close();
    } else {
      ASSERT_EQ(ended.count(), 1);
      EXPECT_EQ(ended.first().first().toInt(), 0);
      EXPECT_EQ(storedCount(), QStringLiteral("0"));
      EXPECT_EQ(mainWindowsMade, 0);
    }
    // The cases share one SetUp, so the counter has to be cleared by hand between them.
    mainWindowsMade = 0;
  }
}

// A screen reader sees the two drawn buttons by their words and can press them.
TEST_F(StartupTest, TheAgreementsButtonsHaveTheirRoleAndWords) {
  SkinAccessibility::install();
  auto form = newForm();
  ASSERT_EQ(form->Form_Load(), Start::AgreementShown);
  const Agreement::Content content = Agreement::content();
  struct Case {
    Shape* shape;
    QString name;
  };
  for (const Case& c : {Case{form->Shape1(), content.acceptLabel}, Case{form->Shape2(), content.refuseLabel}}) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(c.shape);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::PushButton);
    EXPECT_EQ(button->text(QAccessible::Name), c.name);
    // Two empty strings would pass the comparison above, so the label itself must have words.
    EXPECT_FALSE(c.name.isEmpty());
  }
  QAccessibleInterface* accept = QAccessible::queryAccessibleInterface(form->Shape1());
  ASSERT_NE(accept->actionInterface(), nullptr);
  // The action takes effect before it returns, so the main window can be checked without waiting.
  accept->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(mainWindowsMade, 1);
  ASSERT_TRUE(form->mainWindow());
  form->mainWindow()->close();
}

}  // namespace
