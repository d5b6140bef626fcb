/*
 * A popup grid of choices that leaves its answer in the global MenuChoice. The caller sets the
 * item count, cell sizes and direction, then Load__ lays out empty cells, and setItem fills and
 * shows them, so setItem has to come after Load__. The labels' mouse events arrive in eventFilter,
 * which ends in choose; losing the activation rejects the dialog instead. items_ and values_ run
 * in parallel, with the close item at index 0 and the choices from 1.
 */
#include "client/ui/MenuSelect.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "client/state/UserSettings.h"
#include "client/ui/PopupArt.h"
#include "client/ui/WindowStyle.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

// Holds an empty string after Load__, -1 once the close item is clicked, and otherwise the value
// given to setItem for the chosen cell. One variable serves every dialog of this kind, so read it
// before the next Load__.
QVariant MenuChoice;

namespace {

constexpr quint32 kTitleBarColour = 0x80000002u;  // the system colour of an active title bar
constexpr quint32 kPressedColour = 0x000000FFu;
constexpr quint32 kFrameColour = 0x00C0801Au;
constexpr int kUnit = 60;  // item sizes count in units of 60 twips
constexpr int kGap = 120;  // between cells and around the grid
constexpr int kTitleBand = 360;
constexpr int kMinWidth = 1800;
constexpr int kCloseWidth = 400;
constexpr int kCloseHeight = 180;
constexpr int kMarkerWidth = 1200;
constexpr int kMarkerHeight = 270;

const QString kMarkerPicture = QStringLiteral(":/skin/MenuSelect/Image1.svg");

// Division rounding up, for a of zero or more and b above zero: 7 items in 3 columns need (7 + 2)
// / 3 = 3 rows.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

QFont itemFont(bool bold = false, bool italic = false) {
  QFont font(QStringLiteral("宋体"), 9);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// The per-user colour of the title and the items; the title bar colour when none is stored.
QColor storedFontColour() {
  const QString stored =
      UserSettings::GetSetting(QStringLiteral("TypeSelect"), QStringLiteral("FONTCOLOR"), QStringLiteral("&H80000002"));
  return VbColor::toColor(VbColor::parse(stored).value_or(kTitleBarColour));
}

void setTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

MenuSelect::MenuSelect(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setModal(true);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setMouseTracking(true);
  SetDropShadow(this);
  fontColour_ = storedFontColour();

  marker_ = new QLabel(this);
  // The marker lies partly under the items and around them; letting the mouse through keeps it
  // from taking their events.
  marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  const QSize markerSize = Twips::size(kMarkerWidth, kMarkerHeight);
  QPixmap markerPicture = QPixmap::fromImage(PopupArt::render(kMarkerPicture, markerSize, devicePixelRatioF()));
  marker_->setPixmap(markerPicture);
  marker_->setGeometry(QRect(QPoint(0, 0), markerSize));
  marker_->hide();

  title_ = new QLabel(QStringLiteral("请选择："), this);
  title_->setFont(itemFont(true));
  setTextColour(title_, fontColour_);
  title_->move(Twips::point(120, 120));
  title_->adjustSize();

  // Made before any choice so that it holds index 0, which choose and Load__ rely on.
  QLabel* close = makeItemLabel();
  close->setText(QStringLiteral("关闭"));
  close->resize(Twips::size(kCloseWidth, kCloseHeight));
  items_.append(close);
  // A placeholder that keeps values_ aligned with items_; choose does not read it.
  values_.append(QVariant());
}

QLabel* MenuSelect::makeItemLabel() {
  auto* label = new QLabel(this);
  label->setFont(itemFont());
  setTextColour(label, fontColour_);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Without tracking, moves would arrive only while a button is held down.
  label->setMouseTracking(true);
  label->setCursor(Qt::PointingHandCursor);
  label->installEventFilter(this);
  label->hide();
  return label;
}

void MenuSelect::setTop(double twips) { move(x(), Twips::toPx(twips)); }
void MenuSelect::setLeft(double twips) { move(Twips::toPx(twips), y()); }

void MenuSelect::placeBelow(const QWidget* anchor) {
  if (!anchor) return;
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
  // A long category list must not open off the screen.
  if (const QScreen* screen = anchor->screen()) {
    const QRect room = screen->availableGeometry();
    // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a dialog 300
    // wide goes no further right than 1620. The inner max keeps the upper bound from dropping
    // below the lower one when the dialog is larger than the screen; the left and top edges then
    // win. Since width and height count here, Load__ has to come first.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
  }
  move(at);
}

void MenuSelect::Load__() {
  MenuChoice = QVariant(QString());
  if (Item_Width == 0) Item_Width = 24;
  if (Item_Height == 0) Item_Height = 3;
  // No more columns or rows than items: 5 columns asked for 3 items become 3.
  if (R_OR_C_COUNT > ItemCount) R_OR_C_COUNT = ItemCount;

  const int n = std::max<int>(ItemCount, 0);
  const int c = R_OR_C_COUNT;
  // Covers an empty list too, as the count was just cut down to ItemCount, and keeps zero out of
  // the divisions below.
  if (c <= 0) {
    rows_ = columns_ = 1;
  } else if (ITEM_R_OR_C == 1) {
    columns_ = c;
    rows_ = ceilDiv(n, c);
  } else {
    rows_ = c;
    columns_ = ceilDiv(n, c);
  }

  const int cellWidth = Item_Width * kUnit;
  const int cellHeight = Item_Height * kUnit;
  // With the default cell of 24 units, 1440 twips, three columns take 3 * 1440 + 4 * 120 = 4800. A
  // single column would take 1680 and is widened to 1800.
  const int width = std::max(columns_ * cellWidth + (columns_ + 1) * kGap, kMinWidth);
  const int height = rows_ * cellHeight + (rows_ + 1) * kGap + kTitleBand;
  setFixedSize(Twips::size(width, height));

  // A second layout starts from the close item alone.
  while (items_.size() > 1) delete items_.takeLast();
  values_.resize(1);
  itemsSet_ = 0;
  for (int i = 1; i <= n; ++i) {
    int row = 0;
    int column = 0;
    if (ITEM_R_OR_C == 1) {
      // Items fill row by row. With 3 columns, item 5 lands in column 2 of row 2; item 6 leaves
      // remainder 0, which stands for the last column, so it takes column 3 of row 2.
      column = i % columns_ == 0 ? columns_ : i % columns_;
      row = (i - 1) / columns_ + 1;
    } else {
      // Items fill column by column: with 3 rows, item 4 starts column 2 at row 1.
      column = (i - 1) / rows_ + 1;
      row = i % rows_ == 0 ? rows_ : i % rows_;
    }
    QLabel* label = makeItemLabel();
    label->setGeometry(Twips::rect((column - 1) * cellWidth + column * kGap + 60,
                                   (row - 1) * cellHeight + row * kGap + kTitleBand, cellWidth, cellHeight));
    items_.append(label);
    values_.append(QVariant());
  }

  QLabel* close = items_[0];
  close->move(Twips::point(width - kCloseWidth - 60, 60));
  close->show();
}

void MenuSelect::setItem(const QString& ItemText, const QVariant& iReturn, int Index) {
  // Index 0 means the next cell. itemsSet_ counts the successful calls, those with an explicit
  // index included, so after one call for cell 5 the next automatic one goes to cell 2.
  if (Index == 0) Index = itemsSet_ + 1;
  // An index outside the grid is ignored; the last test also covers calls made before Load__ has
  // created the cells.
  if (Index > ItemCount || Index < 1 || Index >= items_.size()) return;
  items_[Index]->setText(ItemText);
  items_[Index]->show();
  values_[Index] = iReturn;
  ++itemsSet_;
}

QString MenuSelect::MenuTitle() const { return title_->text(); }

void MenuSelect::setMenuTitle(const QString& title) {
  title_->setText(title);
  title_->adjustSize();
}

QLabel* MenuSelect::item(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

void MenuSelect::setLabelLook(QLabel* label, const QColor& colour, bool pressed) {
  setTextColour(label, colour);
  label->setFont(itemFont(pressed, pressed));
}

bool MenuSelect::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QLabel*>(watched);
  const int index = label ? int(items_.indexOf(label)) : -1;
  if (index < 0) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
      if (index > 0) {
        // The marker is 270 twips high and a default cell 180, so raising it by 45 centres it on
        // the item. Lowering it keeps the text on top.
        marker_->move(label->pos() - Twips::point(90, 45));
        marker_->lower();
        marker_->show();
      }
      // Swallowing the move matters: passed on to the dialog, it would reach mouseMoveEvent, which
      // hides the marker again.
      return event->type() == QEvent::MouseMove;  // not the window's own surface
    case QEvent::MouseButtonPress:
      pressed_ = label;
      setLabelLook(label, VbColor::toColor(kPressedColour), true);
      return true;
    case QEvent::MouseButtonRelease: {
      setLabelLook(label, VbColor::toColor(kTitleBarColour), false);
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The label that took the press also gets the release, wherever the pointer is by then, so
      // the position is tested: dragging off an item before letting go cancels the click.
      const bool click =
          pressed_ == label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
      pressed_ = nullptr;
      if (click) choose(index);
      return true;
    }
    default: return QDialog::eventFilter(watched, event);
  }
}

void MenuSelect::choose(int index) {
  // The close item answers -1, which tells it apart from the empty string left when the dialog is
  // dismissed without a choice.
  MenuChoice = index == 0 ? QVariant(-1) : values_[index];
  accept();
}

void MenuSelect::mouseMoveEvent(QMouseEvent* event) {
  // Reached when the pointer is on the dialog's own surface, between or around the items.
  marker_->hide();
  QDialog::mouseMoveEvent(event);
}

void MenuSelect::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(VbColor::toColor(kFrameColour));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it is
  // made one pixel smaller to keep them visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MenuSelect::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    // Losing the activation dismisses the dialog only after it has once been active; otherwise a
    // change during opening could close it straight away. The visibility test leaves out the
    // change that follows when accept hides it.
    wasActive_ = true;
  } else if (wasActive_ && isVisible()) {
    reject();  // MenuChoice keeps what it held
  }
}

void MenuSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  // Asks for the activation on each show, since changeEvent can dismiss the popup on an outside
  // click only after it has been active.
  activateWindow();
}
