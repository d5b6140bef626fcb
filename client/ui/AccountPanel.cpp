/*
 * Builds the member panel from text labels and three picture buttons at fixed places on a painted
 * background. Each button is two pictures at the same spot, of which the pressed one starts
 * hidden; a press swaps them and a release on either ends the press. Home and goods swap back by
 * themselves, while logout stays pressed until releaseLogout() is called. The labels show
 * placeholders until fill() copies a session record into them, and later changes to that record
 * need another call.
 */
#include "client/ui/AccountPanel.h"

#include <tuple>

#include <QLabel>
#include <QPainter>

#include "client/service/SubM.h"
#include "client/session/AccountLines.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"

namespace {

// Makes one label in the panel's font; bold also selects the teal colour, so the name stands out
// from the figures. The parent owns the label, and the object name is what label() searches for.
QLabel* figure(const char* name, const QString& text, QWidget* parent, QRect place, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(9);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, bold ? Palette::kTeal : Palette::kDarkGreen);
  label->setPalette(palette);
  label->setGeometry(place);
  return label;
}

}  // namespace

AccountPanel::AccountPanel(QWidget* parent)
    : QWidget(parent),
      name_(figure("txt_loginok_name", {}, this, Twips::rect(240, 150, 2000, 180), true)),
      gold_(figure("txt_loginok_gold", QStringLiteral("0"), this, Twips::rect(510, 525, 900, 210))),
      diamond_(figure("txt_loginok_zhuanshi", QStringLiteral("0"), this, Twips::rect(1830, 525, 900, 210))),
      space_(figure("txt_loginok_filemax", QStringLiteral("空间：0"), this, Twips::rect(240, 825, 2600, 210))),
      used_(figure("txt_loginok_filesize", QStringLiteral("已用：0"), this, Twips::rect(240, 1065, 2600, 210))),
      left_(figure("txt_loginok_filesy", QStringLiteral("剩余：0"), this, Twips::rect(240, 1305, 2600, 210))) {
  // The picture members get their values here, not in the initializer list, so they must be set
  // before the connections below use them.
  std::tie(logoutUp_, logoutDown_) = pair("btn_loginout", Twips::rect(2250, 90, 600, 300));
  std::tie(homeUp_, homeDown_) = pair("myhome", Twips::rect(240, 1650, 1230, 360));
  std::tie(goodsUp_, goodsDown_) = pair("mywuping", Twips::rect(1530, 1650, 1230, 360));
  setObjectName(QStringLiteral("loginok_bg"));
  resize(Twips::size(3000, 2160));
  gold_->setToolTip(QStringLiteral("金币"));
  diamond_->setToolTip(QStringLiteral("钻石"));

  // The release handler for logout only forwards the signal and does not restore the normal
  // picture.
  connect(logoutUp_, &MouseReportingPicture::MouseDown, this,
          [this] { MouseReportingPicture::pressTwin(logoutUp_, logoutDown_); });
  // The press hides the normal picture; the pressed one takes the mouse and gets the release.
  for (MouseReportingPicture* picture : {logoutUp_, logoutDown_})
    connect(picture, &MouseReportingPicture::MouseUp, this, &AccountPanel::logoutReleased);
  connect(homeUp_, &MouseReportingPicture::MouseDown, this,
          [this] { MouseReportingPicture::pressTwin(homeUp_, homeDown_); });
  for (MouseReportingPicture* picture : {homeUp_, homeDown_}) {
    // The pictures are restored before the signal goes out, so a slot already finds the button in
    // its normal look.
    connect(picture, &MouseReportingPicture::MouseUp, this, [this] {
      homeUp_->show();
      homeDown_->hide();
      emit memberHomeReleased();
    });
  }
  // The goods page is announced on the press, unlike home and logout, which are announced on the
  // release. The release below only restores the pictures.
  connect(goodsUp_, &MouseReportingPicture::MouseDown, this, [this] {
    MouseReportingPicture::pressTwin(goodsUp_, goodsDown_);
    emit goodsPagePressed();
  });
  for (MouseReportingPicture* picture : {goodsUp_, goodsDown_}) {
    connect(picture, &MouseReportingPicture::MouseUp, this, [this] {
      goodsUp_->show();
      goodsDown_->hide();
    });
  }
}

// The name gives both the resources and the object names: "myhome" loads myhome_0.svg and
// myhome_1.svg and names the pictures myhome0 and myhome1. The panel owns both pictures.
std::pair<MouseReportingPicture*, MouseReportingPicture*> AccountPanel::pair(const char* name, QRect place) {
  auto* up = new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/%1_0.svg").arg(QLatin1String(name)), this);
  auto* down = new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/%1_1.svg").arg(QLatin1String(name)), this);
  up->setObjectName(QLatin1String(name) + QLatin1String("0"));
  down->setObjectName(QLatin1String(name) + QLatin1String("1"));
  for (MouseReportingPicture* picture : {up, down}) {
    picture->setGeometry(place);
    picture->setCursor(Qt::PointingHandCursor);
  }
  down->hide();
  return {up, down};
}

// Gives null when no label has that object name.
QLabel* AccountPanel::label(const char* name) const { return findChild<QLabel*>(QLatin1String(name)); }

void AccountPanel::fill(const Variable::UserInfo& user) {
  name_->setText(user.PetName);
  gold_->setText(QString::number(user.Gold));
  // Up to 15 significant digits without trailing zeros, so 12.50 shows as 12.5.
  diamond_->setText(QString::number(user.Diamond, 'g', 15));
  space_->setText(QStringLiteral("空间：") + SubM::FormatSize(user.SpaceSize, 2));
  used_->setText(QStringLiteral("已用：") + SubM::FormatSize(user.FileSize, 2));
  left_->setText(QStringLiteral("剩余：") + SubM::FormatSize(AccountLines::remainingSpace(user), 2));
}

// Repeats the rectangles the constructor uses for these three widgets; a change of layout has to
// be made in both places.
void AccountPanel::placeFace() {
  name_->setGeometry(Twips::rect(240, 150, 2000, 180));
  logoutUp_->setGeometry(Twips::rect(2250, 90, 600, 300));
  logoutDown_->setGeometry(Twips::rect(2250, 90, 600, 300));
}

void AccountPanel::releaseLogout() {
  logoutUp_->show();
  logoutDown_->hide();
}

void AccountPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPicture::paint(painter, rect(), QStringLiteral(":/skin/btn_loginout/loginok_bg.svg"));
}
