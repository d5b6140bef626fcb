/*
 * Builds a hidden panel of three text lines over a picture. The constructor makes the labels once,
 * as children; showTexts() refills them and brings the panel up, and paintEvent() draws the
 * picture beneath them.
 */
#include "client/ui/ExperiencePanel.h"

#include <QLabel>
#include <QPainter>

#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"

ExperiencePanel::ExperiencePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("expouther_bg"));
  resize(Twips::size(2850, 1020));
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(9);
  for (int i = 0; i < 3; ++i) {
    lines_[i] = new QLabel(this);
    lines_[i]->setObjectName(QStringLiteral("txt_exptxt%1").arg(i));
    lines_[i]->setFont(font);
    QPalette palette = lines_[i]->palette();
    palette.setColor(QPalette::WindowText, Palette::kDarkGreen);
    lines_[i]->setPalette(palette);
    // Rows start 270 twips apart and are 240 high: tops at 135, 405 and 675, so the last one ends
    // at 915, inside the panel's 1020.
    lines_[i]->setGeometry(Twips::rect(285, 135 + 270 * i, 2460, 240));
  }
  // The panel only shows figures; the pointer's moves belong to the window under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void ExperiencePanel::showTexts(const Experience::PanelTexts& texts) {
  lines_[0]->setText(texts.pointsNeeded);
  lines_[1]->setText(texts.boost);
  lines_[2]->setText(texts.levelUpTime);
  show();
  // Siblings created or raised later would otherwise lie over the panel.
  raise();
}

void ExperiencePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPicture::paint(painter, rect(), QStringLiteral(":/skin/btn_loginout/expouther_bg.svg"));
}
