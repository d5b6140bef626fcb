/*
 * Shows a column of texts in boxes of equal size, numbered from 1. The list paints the background
 * and the boxes; each text is a transparent child widget on top that reports pointer moves and
 * clicks back with its number. Entries are appended or cleared all together, so the number a label
 * gets when created stays right. hovered_ holds the entry last pointed at, 0 for none, and decides
 * which box gets the darker fill.
 */
#include "client/ui/WideList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

namespace {

constexpr quint32 kBackground = 0x00424242u;
constexpr quint32 kEntryFill = 0x00BBBBBBu;
constexpr quint32 kPointedFill = 0x009C9C9Cu;

// The label lies 75 twips inside its box on all four sides: 150 to 3750 across within 75 to 3825.
// Both use the same pitch, so they must be changed together.
QRect labelRect(int index) { return Twips::rect(150, 150 + WideList::kPitch * (index - 1), 3600, 945); }
QRect rectangleRect(int index) { return Twips::rect(75, 75 + WideList::kPitch * (index - 1), 3750, 1095); }

}  // namespace

// An entry's text: wrapped to the label's width, as many whole lines as fit, the last one ending
// in "…" when text is left over. A click and a double click on it tell the list.
class WideListLabel final : public QWidget {
 public:
  WideListLabel(WideList* list, int index, const QString& text)
      : QWidget(list), list_(list), index_(index), text_(text) {
    // Without tracking, moves would arrive only while a button is held, and pointing would not
    // highlight the entry.
    setMouseTracking(true);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text_);
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font());
    // Line ends in the text break the lines, as they do in a label.
    QString shown = text_;
    // QTextLayout breaks at line separators, not at newline characters. The pair goes first;
    // otherwise each "\r\n" would become two breaks.
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width());
      // A line that would cross the bottom edge is dropped whole: at 14 pixels a line, a height of
      // 63 keeps four lines (56), since a fifth would need 70.
      if (y + line.height() > height()) break;
      line.setPosition(QPointF(0, y));
      y += line.height();
      lines.append(line);
    }
    layout.endLayout();
    if (lines.isEmpty()) return;
    const QTextLine last = lines.back();
    const bool cut = last.textStart() + last.textLength() < shown.size();
    for (const QTextLine& line : lines) {
      if (cut && line.lineNumber() == last.lineNumber()) {
        // Takes all the text from the last line's start, not just that line's share, with the line
        // breaks turned into spaces, so that elidedText has the leftover text to shorten.
        const QString rest = shown.mid(line.textStart()).simplified();
        painter.drawText(QPointF(0, line.y() + line.ascent()), metrics.elidedText(rest, Qt::ElideRight, width()));
      } else {
        line.draw(&painter, QPointF(0, 0));
      }
    }
  }
  void mouseMoveEvent(QMouseEvent*) override { list_->pointed(index_); }
  // Releasing outside the label cancels the click. Qt delivers a release after each press, so a
  // double click raises Click, DblClick and Click again.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      emit list_->Click(qint16(index_));
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) emit list_->DblClick(qint16(index_));
  }

 private:
  WideList* list_;
  int index_;
  QString text_;
};

WideList::WideList(QWidget* parent) : QWidget(parent) { resize(Twips::toPx(kWidth), Twips::toPx(heightFor(0))); }

void WideList::Add(const QString& text) {
  const int index = count() + 1;
  auto* label = new WideListLabel(this, index, text);
  label->setGeometry(labelRect(index));
  labels_.append(label);
  resize(Twips::toPx(kWidth), Twips::toPx(heightFor(count())));
  // A child added to a parent that is already visible stays hidden until it is shown.
  label->show();
  update();
}

void WideList::Clear() {
  while (!labels_.isEmpty()) delete labels_.takeLast();
  // A new list has no entry under the mouse: the number must not point past its end.
  hovered_ = 0;
  resize(Twips::toPx(kWidth), Twips::toPx(heightFor(0)));
  update();
}

// Numbers outside 1 to count() give null here and an empty string in text().
QWidget* WideList::label(int index) const { return index >= 1 && index <= count() ? labels_[index - 1] : nullptr; }

QString WideList::text(int index) const {
  return index >= 1 && index <= count() ? labels_[index - 1]->text() : QString();
}

QRect WideList::rectangle(int index) const { return rectangleRect(index); }

QColor WideList::fill(int index) const { return VbColor::toColor(index == hovered_ ? kPointedFill : kEntryFill); }

void WideList::pointed(int index) {
  if (index == hovered_) return;
  const int previous = hovered_;
  hovered_ = index;
  // Just the two boxes whose fill changes are repainted; 0 means there was no earlier one.
  if (previous) update(rectangleRect(previous));
  update(rectangleRect(index));
}

void WideList::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), VbColor::toColor(kBackground));
  for (int index = 1; index <= count(); ++index) {
    const QRect box = rectangleRect(index);
    // Boxes outside the area to be repainted are skipped, which keeps a change of highlight cheap
    // in a long list.
    if (!box.intersects(event->rect())) continue;
    // Border and fill are the same colour.
    painter.fillRect(box, fill(index));
  }
}
