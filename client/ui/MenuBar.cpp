/*
 * Shows six entries, each a pair of pictures on the same spot, and reports which one was clicked.
 * Moving over an enabled normal picture swaps in its highlighted partner, and that one turns a
 * click into the clicked signal. The constructor sets sizes but no positions, so Menu_Face has to
 * run before the entries stand in their places.
 */
#include "client/ui/MenuBar.h"

#include <QWidget>

#include "client/ui/MouseReportingPicture.h"
#include "client/ui/skin/Twips.h"

namespace {

// In twips: entry 2 starts at 1500 + 2 * 1200 = 3900, and a pitch of 1200 leaves 165 between
// pictures 1035 wide.
constexpr int kTop = 590, kFirstLeft = 1500, kPitch = 1200;
constexpr int kWidth = 1035, kNormalHeight = 195, kHighHeight = 420;

QString picture(const char* kind, int index) {
  return QStringLiteral(":/skin/btn_loginout/%1_%2.svg").arg(QLatin1String(kind)).arg(index);
}

}  // namespace

MenuBar::MenuBar(QWidget* window) : QObject(window) {
  for (int i = 0; i < kEntries; ++i) {
    auto* normal = new MouseReportingPicture(picture("Menu1", i), window);
    auto* high = new MouseReportingPicture(picture("Menu2", i), window);
    normal->setObjectName(QStringLiteral("Menu1_%1").arg(i));
    high->setObjectName(QStringLiteral("Menu2_%1").arg(i));
    normal->resize(Twips::size(kWidth, kNormalHeight));
    high->resize(Twips::size(kWidth, kHighHeight));
    normal->setCursor(Qt::PointingHandCursor);
    high->setCursor(Qt::PointingHandCursor);
    high->hide();
    connect(normal, &MouseReportingPicture::MouseMove, this, [this, i] {
      // The enabled state is tested here at each move; highlight itself does not look at it.
      if (menu1_[size_t(i)]->isEnabled()) highlight(i);
    });
    connect(high, &MouseReportingPicture::Click, this, [this, i] { emit clicked(i); });
    menu1_[size_t(i)] = normal;
    menu2_[size_t(i)] = high;
  }
}

void MenuBar::Menu_Face() {
  for (int i = 0; i < kEntries; ++i) {
    menu1_[size_t(i)]->move(Twips::point(kFirstLeft + kPitch * i, kTop));
    menu2_[size_t(i)]->move(Twips::point(kFirstLeft + kPitch * i, kTop));
    menu1_[size_t(i)]->setVisible(i != 0);
    menu2_[size_t(i)]->setVisible(i == 0);
    menu2_[size_t(i)]->raise();
  }
}

// The index is not checked; it must lie between 0 and 5.
bool MenuBar::MenuEnabled(int index) const { return menu1_[size_t(index)]->isEnabled(); }

void MenuBar::setMenuEnabled(int index, bool enabled) {
  menu1_[size_t(index)]->setEnabled(enabled);
  menu1_[size_t(index)]->show();
  menu2_[size_t(index)]->hide();
}

void MenuBar::highlight(int index) {
  for (int i = 0; i < kEntries; ++i) {
    menu1_[size_t(i)]->setVisible(i != index);
    menu2_[size_t(i)]->setVisible(i == index);
  }
}
