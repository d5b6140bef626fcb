/*
 * Builds the helper window and runs one lookup at a time in it. Load_1 takes the key from Label2,
 * fetches the entries and fills two parallel lists: previews in wideList1_, full texts in texts_.
 * A click finds the text by the entry's position, showText keeps it in text1Value_, and a double
 * click passes that value to the target. The scroll bar moves the list inside picture1_, and the
 * last functions place, size and paint the window.
 */
#include "client/ui/Description.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include "client/ui/VScroll.h"
#include "client/ui/WideList.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "client/words/DescriptionLookup.h"

namespace {

constexpr quint32 kBackground = 0x00262626u;
constexpr quint32 kKeyBar = 0x00424242u;
constexpr quint32 kTextBack = 0x00707070u;
const QSize kOuterSize = Twips::size(11010, 7275);

QFont formFont() { return QFont(QStringLiteral("宋体"), 9); }

// Sets the window and the base roles alike, so one helper serves labels, plain widgets and the
// text box.
void setColours(QWidget* widget, const QColor& back, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Base, back);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  widget->setPalette(palette);
}

// A shape of the window: `fill` inside a one-pixel `border`.
void drawShape(QPainter& painter, const QRect& place, const QColor& fill, const QColor& border) {
  painter.fillRect(place, fill);
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  // drawRect's one-pixel outline reaches one pixel past the rectangle's width and height, so a 10
  // by 10 place is drawn as 9 by 9 to stay inside the fill.
  painter.drawRect(place.adjusted(0, 0, -1, -1));
}

}  // namespace

Description::Description(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("简介填写辅助，双击左边列表可自动填写简介"));
  setFixedSize(kOuterSize);
  setFont(formFont());
  // The window keeps its own colours under an owner that styles its children.
  setStyleSheet(QStringLiteral("QLabel { background: transparent; color: white; }"
                               "QPlainTextEdit { background: %1; color: black; border: none; }")
                    .arg(VbColor::toColor(kTextBack).name()));

  label1_ = new QLabel(QStringLiteral("选择分词："), this);
  label1_->move(Twips::point(300, 300));
  setColours(label1_, Qt::transparent, Qt::white);
  label1_->adjustSize();

  label2_ = new QLabel(this);
  label2_->setGeometry(Twips::rect(1500, 300, 9240, 180));
  label2_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColours(label2_, Qt::transparent, Qt::white);

  picture1_ = new QWidget(this);
  picture1_->setGeometry(Twips::rect(75, 825, 3900, 5955));
  picture1_->setAutoFillBackground(true);
  setColours(picture1_, VbColor::toColor(kTextBack), Qt::black);
  picture1_->installEventFilter(this);

  wideList1_ = new WideList(picture1_);
  wideList1_->move(0, 0);

  vScroll1_ = new VScroll(this);
  vScroll1_->setGeometry(Twips::rect(4065, 825, 345, 5985));
  vScroll1_->setWheelStep(Twips::toPx(WideList::kPitch));

  text1_ = new QPlainTextEdit(this);
  text1_->setGeometry(Twips::rect(4650, 1050, 6120, 5535));
  text1_->setFrameShape(QFrame::NoFrame);
  text1_->setReadOnly(true);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->document()->setDocumentMargin(0);
  setColours(text1_, VbColor::toColor(kTextBack), Qt::black);
  text1_->viewport()->setAutoFillBackground(true);
  setColours(text1_->viewport(), VbColor::toColor(kTextBack), Qt::black);

  connect(wideList1_, &WideList::Click, this, &Description::entryClicked);
  connect(wideList1_, &WideList::DblClick, this, &Description::entryDoubleClicked);
  // One bar unit is 15 twips: value 40 puts the list at -600 twips, shifting it up past
  // picture1_'s top edge.
  connect(vScroll1_, &VScroll::ValueChange, this,
          [this](qint32 value) { wideList1_->move(0, Twips::toPx(-15.0 * value)); });
}

void Description::Load_1() {
  const WindowWork working;
  key_ = label2_->text();
  wideList1_->Clear();
  texts_.clear();
  // Each use starts as a new window: list at the top, the bar at 0.
  vScroll1_->reset();
  wideList1_->move(0, 0);
  for (const DescriptionLookup::Entry& entry : DescriptionLookup::fetch(key_, LType)) {
    wideList1_->Add(entry.preview);
    texts_.append(entry.text);
  }
  // Read after the loop, when the list has its new entries. The height in twips is divided by the
  // bar's unit, so 6000 twips give a maximum of 400.
  vScroll1_->setMax(qint32(std::lround(Twips::fromPx(wideList1_->height()))) / 15);
  if (texts_.isEmpty()) {
    showText(QString());
    return;
  }
  // The first text is loaded before the window opens, so text1Value_ holds an entry even when
  // nothing has been clicked.
  showText(texts_.first());
  centreOnOwner();
  exec();
}

void Description::showText(const QString& text) {
  text1Value_ = DescriptionLookup::shownText(text);
  QString shown = text1Value_;
  // The pair goes first: replacing the lone CR before it would turn one CR LF into two line
  // breaks. Only the box gets this form; text1Value_ keeps its line ends.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text1_->setPlainText(shown);
}

void Description::entryClicked(qint16 index) {
  // The list counts from 1 and texts_ from 0: with three entries, index 3 reads texts_[2], while 0
  // and 4 are ignored.
  if (index >= 1 && index <= texts_.size()) showText(texts_[index - 1]);
}

void Description::entryDoubleClicked(qint16) {
  // The click before the double click has put the entry's text into Text1.
  if (!target_ || !target_(text1Value_)) return;
  accept();
}

void Description::centreOnOwner() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (screen) {
    area = screen->availableGeometry();
  }
  if (area.isNull()) return;
  QRect frame(QPoint(0, 0), kOuterSize);
  frame.moveCenter(area.center());
  // An owner that reaches past the screen's edge still gets the whole window on the screen.
  if (screen) {
    const QRect visible = screen->availableGeometry();
    // right() is the last column inside, hence the + 1: on a screen from 0 to 1919 a frame 700
    // wide gets a left of at most 1220. The outer max wins when the frame is wider than the
    // screen, which keeps its left edge in view.
    frame.moveLeft(std::max(visible.left(), std::min(frame.left(), visible.right() + 1 - frame.width())));
    frame.moveTop(std::max(visible.top(), std::min(frame.top(), visible.bottom() + 1 - frame.height())));
  }
  move(frame.topLeft());
}

void Description::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  keepOuterSize();
}

void Description::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  keepOuterSize();
}

void Description::keepOuterSize() {
  // The outer size is the design's; where a window manager adds a frame (known once it has
  // framed the window, which moves it), the inside gives way.
  const QWindow* window = windowHandle();
  if (!window || !isVisible()) return;
  const QSize inside = kOuterSize.shrunkBy(window->frameMargins());
  // Reached on each show and move, so the size is set only when it differs. A 30-pixel title bar,
  // for example, takes 30 pixels off the inside height.
  if (size() != inside) setFixedSize(inside);
}

bool Description::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the list scrolls it as the bar's wheel does.
  if (watched == picture1_ && event->type() == QEvent::Wheel) {
    QCoreApplication::sendEvent(vScroll1_, event);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Description::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VbColor::toColor(kBackground));
  drawShape(painter, Twips::rect(1350, 150, 9540, 465), VbColor::toColor(kKeyBar), Qt::black);
  drawShape(painter, Twips::rect(75, 675, 10740, 90), Qt::black, Qt::black);
  drawShape(painter, Twips::rect(75, 6900, 10815, 90), Qt::black, Qt::black);
  // Text1 lies on this shape with 90 twips free on each side: 4650 to 10770 across, inside 4560 to
  // 10860.
  drawShape(painter, Twips::rect(4560, 960, 6300, 5715), VbColor::toColor(kTextBack), Qt::white);
}
