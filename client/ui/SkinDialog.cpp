/*
 * Draws and moves a modal dialog that has no frame from the window system. The constructor stacks
 * a title label over an empty body layout for subclasses to fill, and paintEvent() draws the band
 * and border behind them. The mouse handlers share dragging_ and dragOffset_ to move the window.
 * The label's height, the painted band and the draggable strip all derive from kBand and have to
 * agree.
 */
#include "client/ui/SkinDialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "client/ui/WindowStyle.h"
#include "client/ui/skin/Palette.h"

namespace {

constexpr int kBand = 26;  // the title band's height in pixels

}  // namespace

SkinDialog::SkinDialog(const QString& title, QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(title);
  setModal(true);
  setStyleSheet(styleSheetText());
  auto* outer = new QVBoxLayout(this);
  // One pixel is kept free on each side for the hairline. With it on top, the title label of kBand
  // - 1 = 25 pixels ends exactly where the band does, at 26.
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("dialogTitle"));
  title_->setFixedHeight(kBand - 1);
  title_->setContentsMargins(10, 0, 10, 0);
  QFont titleFont(QStringLiteral("宋体"), 9);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  outer->addWidget(title_);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(16, 14, 16, 12);
  body_->setSpacing(12);
  outer->addLayout(body_);
  SetDropShadow(this);
}

// The nine colours fill %1 to %9 in the order of the arguments, and a number may recur, as %8 does
// for a pressed button and for selected text. The title keeps its own colour because a rule with
// an object name outranks the plain QLabel rule.
QString SkinDialog::styleSheetText() {
  return QStringLiteral(
             "QLabel#dialogTitle { color: %1; background: transparent; }"
             "QLabel { color: %2; }"
             "QPushButton { background: %3; color: %4; border: 1px solid %5;"
             "  border-radius: 3px; min-width: 64px; min-height: 21px; padding: 0 10px; }"
             "QPushButton:hover { background: %6; }"
             "QPushButton:focus { border: 1px solid %7; background: %6; }"
             "QPushButton:pressed { background: %8; color: %9; }"
             "QLineEdit { background: %3; color: %4; border: 1px solid %5; border-radius: 2px;"
             "  padding: 2px 4px; selection-background-color: %8; selection-color: %9; }")
      .arg(Palette::kBandText.name(), Palette::kLabelText.name(), Palette::kBoxFace.name(), Palette::kBoxText.name(),
           Palette::kActiveBorder.name(), Palette::kHoverFace.name(), Palette::kFocusRing.name(),
           Palette::kSelection.name(), Palette::kSelectionText.name());
}

void SkinDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::kCream);
  painter.fillRect(QRect(0, 0, width(), kBand), Palette::kTeal);
  // A soft inner shade under the band (a line of light, then the pale green), then the hairline
  // around the whole window.
  QColor light = Palette::kWhite;
  light.setAlpha(200);
  painter.fillRect(QRect(1, kBand, width() - 2, 1), light);
  // The band fills rows 0 to 25, the light line row 26 and the pale green rows 27 and 28.
  painter.fillRect(QRect(1, kBand + 1, width() - 2, 2), Palette::kPaleGreen);
  painter.setPen(Palette::kTeal.darker(115));
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
  // adjustment the right and bottom lines would fall outside the window. It is drawn last to stay
  // on top of the band.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SkinDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kBand) {
    dragging_ = true;
    // The pointer's distance from the window's corner stays fixed during a drag. Pressed at (510,
    // 310) with the window at (500, 300) it is (10, 10); a move to (530, 320) then puts the window
    // at (520, 310).
    dragOffset_ = event->globalPosition().toPoint() - pos();
  }
  QDialog::mousePressEvent(event);
}

void SkinDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
  QDialog::mouseMoveEvent(event);
}

void SkinDialog::mouseReleaseEvent(QMouseEvent* event) {
  // The release of any button ends the drag, not just the left one.
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

void SkinDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
}
