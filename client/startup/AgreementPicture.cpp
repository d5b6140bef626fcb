/*
 * Paints the whole agreement page, texts, frame and both buttons, with a QPainter, either on a
 * caller's painter or into a new image. The sections are drawn from top to bottom, and the welcome
 * and rules painters return the y where they ended, from which the next one starts. The band, the
 * hairline and the buttons have fixed places. The helpers may leave the painter's font and pen
 * changed, so each sets its own before drawing, and paint() restores the caller's state at the
 * end.
 */
#include "client/startup/AgreementPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "client/ui/skin/Twips.h"

// The mark lives in the static UI library, whose resource objects the linker keeps only when
// something names them.
static void initAgreementPictures() { Q_INIT_RESOURCE(Form1); }

namespace AgreementPicture {

namespace {

const QColor kTeal(20, 120, 160);
const QColor kTealDeep(16, 100, 136);
const QColor kCream(254, 253, 222);
const QColor kPaleGreen(243, 253, 228);
const QColor kDarkGreen(53, 79, 0);
const QColor kText(62, 66, 50);
const QColor kHairline(214, 208, 164);
const QColor kListBorder(190, 216, 176);

constexpr qreal kMargin = 24;
constexpr qreal kBandHeight = 78;

// Sizes are in pixels, so the layout does not depend on the device's DPI. They are rounded to
// whole pixels: 12.5 becomes 13. The second family serves where the first is not installed.
QFont face(qreal pixels, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(qRound(pixels));
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// Draws text wrapped into the width of area from its top; returns the height used.
qreal drawWrapped(QPainter& painter, const QRectF& area, const QString& text, const QFont& font, const QColor& colour,
                  int flags = Qt::AlignLeft) {
  // The font must be set before boundingRect(), which measures with the painter's current font.
  // The area has to be high enough for the text: drawText() clips at its edge, while the returned
  // height counts every wrapped line.
  painter.setFont(font);
  painter.setPen(colour);
  const int allFlags = flags | Qt::AlignTop | Qt::TextWordWrap;
  const QRectF used = painter.boundingRect(area, allFlags, text);
  painter.drawText(area, allFlags, text);
  return used.height();
}

void paintBand(QPainter& painter, const Agreement::Content& content) {
  painter.fillRect(QRectF(0, 0, kSize.width(), kBandHeight), kTeal);
  // Quiet rings at the band's right end; the band stays flat.
  painter.save();
  // The rings reach well past the band: the largest, radius 112 around y 58, would run down to y
  // 170. The restore() below lifts the clip again.
  painter.setClipRect(QRectF(0, 0, kSize.width(), kBandHeight));
  painter.setBrush(Qt::NoBrush);
  for (int ring = 0; ring < 4; ++ring) {
    QColor line = kCream;
    // From the inner ring outwards the opacity falls 0.10, 0.082, 0.064, 0.046 while the radius
    // grows 46, 68, 90, 112.
    line.setAlphaF(0.10 - ring * 0.018);
    painter.setPen(QPen(line, 10));
    const qreal r = 46 + ring * 22;
    painter.drawEllipse(QPointF(548, 58), r, r);
  }
  painter.restore();
  painter.fillRect(QRectF(0, kBandHeight - 3, kSize.width(), 3), kTealDeep);

  // The static runs the registration once, at the first paint, and it has to come before the
  // renderer opens the ":/" path. The function it calls stands outside the namespace because
  // Q_INIT_RESOURCE cannot be used inside one.
  static const bool pictures = (initAgreementPictures(), true);
  Q_UNUSED(pictures);
  QSvgRenderer mark(QStringLiteral(":/skin/Form1/logo.svg"));
  // Without a readable mark its place stays empty; the title keeps its fixed left edge at 84, 12
  // px right of the mark's end at 72.
  if (mark.isValid()) mark.render(&painter, QRectF(kMargin, 14, 48, 48));

  painter.setPen(Qt::white);
  painter.setFont(face(22, QFont::Bold));
  painter.drawText(QRectF(84, 12, 420, 30), Qt::AlignLeft | Qt::AlignVCenter, content.title);
  QColor slogan = kCream;
  slogan.setAlphaF(0.92);
  painter.setPen(slogan);
  QFont small = face(13);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  painter.setFont(small);
  painter.drawText(QRectF(85, 42, 420, 22), Qt::AlignLeft | Qt::AlignVCenter, content.slogan);
}

qreal paintWelcome(QPainter& painter, const Agreement::Content& content, qreal top) {
  const qreal width = kSize.width() - 2 * kMargin;
  // The first line is the heading, larger and bold; each line moves top down by its wrapped height
  // plus 4.
  for (int i = 0; i < content.welcome.size(); ++i) {
    const QFont font = i == 0 ? face(15, QFont::Bold) : face(13);
    const QColor colour = i == 0 ? kDarkGreen : kText;
    top += drawWrapped(painter, QRectF(kMargin + 2, top, width, 80), content.welcome.at(i), font, colour) + 4;
  }
  return top;
}

qreal paintRules(QPainter& painter, const Agreement::Content& content, qreal top) {
  const qreal width = kSize.width() - 2 * kMargin;
  const qreal textLeft = kMargin + 40;
  // The text starts 40 px inside the frame and is 52 px narrower than it, which leaves 12 px free
  // at the right.
  const qreal textWidth = width - 52;
  const QFont font = face(13);
  // Measure first, so the frame fits the rules however they wrap.
  QList<qreal> heights;
  qreal total = 0;
  for (const QString& rule : content.rules) {
    const qreal h = QFontMetricsF(font).boundingRect(QRectF(0, 0, textWidth, 200), Qt::TextWordWrap, rule).height();
    // The minimum of 18 makes room for the badge, which is 17 px high and starts 1 px down; the 8
    // is the gap to the next rule.
    heights.append(qMax<qreal>(h, 18));
    total += qMax<qreal>(h, 18) + 8;
  }
  // Two one-line rules of 18 px give a total of 52 and a frame 64 high; the text ends 54 px below
  // top, so about 10 px stay free above and below. The half pixels centre the 1 px outline on
  // whole pixels.
  const QRectF frame(kMargin + 0.5, top + 0.5, width - 1, total + 12);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kListBorder, 1));
  painter.setBrush(kPaleGreen);
  painter.drawRoundedRect(frame, 3, 3);
  painter.restore();

  qreal y = top + 10;
  for (int i = 0; i < content.rules.size(); ++i) {
    // A numbered badge in the teal, then the rule.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTeal);
    const QRectF badge(kMargin + 14, y + 1, 17, 17);
    // A radius of half the 17 px side makes the badge a circle.
    painter.drawRoundedRect(badge, 8.5, 8.5);
    painter.setPen(Qt::white);
    painter.setFont(face(11, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, QString::number(i + 1));
    painter.restore();
    // The 4 px added to the measured height keep a small difference between the two measurements
    // from clipping the last line.
    drawWrapped(painter, QRectF(textLeft, y, textWidth, heights.at(i) + 4), content.rules.at(i), font, kText);
    y += heights.at(i) + 8;
  }
  // The half pixel added is the outer half of the outline, so the next section starts from the
  // frame's visible edge.
  return frame.bottom() + 0.5;
}

qreal paintConsequences(QPainter& painter, const Agreement::Content& content, qreal top) {
  const qreal width = kSize.width() - 2 * kMargin;
  for (const QString& line : content.consequences) {
    // A short teal bar leads each line, so the two read as notes under the list.
    painter.fillRect(QRectF(kMargin + 4, top + 5, 3, 11), kTeal);
    // The text starts 14 px in to clear the bar, and the width shrinks by the same 14 so the right
    // edge stays in place.
    top += drawWrapped(painter, QRectF(kMargin + 14, top, width - 14, 60), line, face(12.5), kDarkGreen) + 5;
  }
  return top;
}

// The inset of 2.5 is the 2 px ring plus half of the 1 px outline, which is drawn centred on the
// edge of the body.
void paintButton(QPainter& painter, const QRect& hot, const QString& label, bool primary) {
  // Drawn 2 px inside the hot rectangle, so its outline shows as a ring round the button.
  const QRectF body = QRectF(hot).adjusted(2.5, 2.5, -2.5, -2.5);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (primary) {
    painter.setPen(QPen(kTealDeep, 1));
    painter.setBrush(kTeal);
  } else {
    painter.setPen(QPen(QColor(176, 186, 150), 1));
    painter.setBrush(QColor(255, 255, 246));
  }
  painter.drawRoundedRect(body, 3, 3);
  painter.restore();
  // Pen and font for the label are set after restore(), which would otherwise undo them.
  painter.setPen(primary ? Qt::white : kDarkGreen);
  painter.setFont(face(13, primary ? QFont::Bold : QFont::Normal));
  painter.drawText(body, Qt::AlignCenter, label);
}

}  // namespace

// paint() takes the button places, and the height of the hairline, from these two rectangles. At
// 15 twips to a pixel this one is 207 by 33 px at (89, 348).
QRect acceptButton() { return Twips::rect(1335, 5220, 3105, 495); }
QRect refuseButton() { return Twips::rect(4875, 5220, 3105, 495); }

void paint(QPainter& painter, const Agreement::Content& content) {
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(QRect(QPoint(0, 0), kSize), kCream);
  paintBand(painter, content);
  // The first text starts at 78 + 14 = 92. Nothing below moves with the text, so the last section
  // has to end above the hairline.
  qreal y = paintWelcome(painter, content, kBandHeight + 14);
  y = paintRules(painter, content, y + 8);
  paintConsequences(painter, content, y + 12);
  // A hairline above the buttons closes the text.
  const qreal line = acceptButton().top() - 14.5;
  painter.setPen(QPen(kHairline, 1));
  painter.drawLine(QPointF(kMargin, line), QPointF(kSize.width() - kMargin, line));
  paintButton(painter, acceptButton(), content.acceptLabel, true);
  paintButton(painter, refuseButton(), content.refuseLabel, false);
  painter.restore();
}

QImage render(const Agreement::Content& content, qreal dpr) {
  // The image has kSize times dpr device pixels, and setting the ratio before the painter is
  // opened lets paint() go on working in kSize units: at 1.5, a length of 100 covers 150 pixels.
  QImage image((QSizeF(kSize) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, so it is cleared before anything is painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, content);
  return image;
}

}  // namespace AgreementPicture
