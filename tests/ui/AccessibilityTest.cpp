/*
 * Checks what assistive technology gets from the skinned controls: role, name, checked state and
 * the press action. Both tests install the accessibility factory before they make a control, then
 * query each control's interface and compare it with a table. The first test uses the controls
 * inside a real login panel, the second makes one control of each kind on a bare host widget.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QSignalSpy>

#include "client/ui/Button.h"
#include "client/ui/HoverPictureButton.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/MouseReportingLink.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/SkinAccessibility.h"
#include "client/ui/VScroll.h"
#include "client/ui/WideList.h"

namespace {

// The factory goes in before the first control is made, as main() installs it.
QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// What a screen reader reads of the login panel: "push button 登 陆" and its kin.
TEST(Accessibility, TheLoginPanelsControlsHaveRolesAndNames) {
  SkinAccessibility::install();
  LoginPanel panel;
  panel.show();
  struct Case {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {panel.Btn_login(), QAccessible::PushButton, "登 陆"},
      {panel.btn_reg(), QAccessible::PushButton, "立即注册"},
      {panel.btn_repass(), QAccessible::PushButton, "找回密码"},
      {panel.findChild<MouseReportingPicture*>(QStringLiteral("pass_1")), QAccessible::CheckBox, "记住密码"},
      {panel.findChild<MouseReportingPicture*>(QStringLiteral("pass_2")), QAccessible::CheckBox, "记住密码"},
  };
  for (const Case& c : cases) {
    // findChild gives null when no child has that object name, so a renamed picture fails here
    // with its caption and is not dereferenced.
    ASSERT_NE(c.control, nullptr) << c.name;
    QAccessibleInterface* control = of(c.control);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->role(), c.role) << c.name;
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(c.name));
  }
  // Both pictures have the same role and name, so the checked state is what tells a listener which
  // of them is the ticked one.
  EXPECT_FALSE(of(panel.findChild<MouseReportingPicture*>(QStringLiteral("pass_1")))->state().checked);
  EXPECT_TRUE(of(panel.findChild<MouseReportingPicture*>(QStringLiteral("pass_2")))->state().checked);

  // The screen reader's press is the button's click.
  QSignalSpy clicked(panel.Btn_login(), &Button::Click);
  QAccessibleActionInterface* press = of(panel.Btn_login())->actionInterface();
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // The count is read straight afterwards with no event loop in between, so the action has to
  // raise Click before it returns.
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicked.count(), 1);
}

TEST(Accessibility, EverySkinnedControlHasItsRole) {
  SkinAccessibility::install();
  QWidget host;
  auto* button = new Button(&host);
  // The single "&" marks the access key and drops out of the name, while "&&" stands for one real
  // "&": the name becomes "Save & go".
  button->setCaption(QStringLiteral("&Save && go"));
  auto* picture = new HoverPictureButton(QStringLiteral(":/skin/btn_loginout/pass_1.svg"), &host);
  // The picture has no caption; its expected name is this tool tip.
  picture->setToolTip(QStringLiteral("搜索"));
  auto* link = new MouseReportingLink(QStringLiteral("高级搜索"), &host);
  auto* list = new WideList(&host);
  list->Add(QStringLiteral("七里香 简介1"));
  auto* scroll = new VScroll(&host);
  MenuSelect menu;
  struct Case {
    QObject* control;
    QAccessible::Role role;
    QString name;
  };
  // A null name means the name is not compared. The list item is the list's first child widget,
  // and value(0) gives null when there is none, which the assertion in the loop reports.
  const Case cases[] = {
      {button, QAccessible::PushButton, QStringLiteral("Save & go")},
      {picture, QAccessible::PushButton, QStringLiteral("搜索")},
      {link, QAccessible::Link, QStringLiteral("高级搜索")},
      {list, QAccessible::List, QString()},
      {list->findChildren<QWidget*>().value(0), QAccessible::ListItem, QStringLiteral("七里香 简介1")},
      {scroll, QAccessible::ScrollBar, QString()},
      {&menu, QAccessible::PopupMenu, QString()},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.control, nullptr);
    QAccessibleInterface* control = of(c.control);
    ASSERT_NE(control, nullptr) << c.control->metaObject()->className();
    EXPECT_EQ(control->role(), c.role) << c.control->metaObject()->className();
    if (!c.name.isNull()) { EXPECT_EQ(control->text(QAccessible::Name), c.name); }
  }
}

}  // namespace
