/*
 * Rewrites an SVG as a token stream, replacing each text element with a path of its glyphs and
 * copying the rest through. A stack of attribute maps follows the open elements, so a text knows
 * the font settings of its ancestors. Glyphs are laid out at a large design size, then scaled and
 * moved into place before being written as path data. A parse error discards the partial output
 * and leaves its message in error_.
 */
#include "client/ui/skin/outline/SvgTextOutliner.h"

#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Attributes that shape the words and are inherited by a <text> from its ancestors.
const QStringList kTextAttributes = {QStringLiteral("font-size"),      QStringLiteral("font-weight"),
                                     QStringLiteral("font-family"),    QStringLiteral("text-anchor"),
                                     QStringLiteral("letter-spacing"), QStringLiteral("font-style")};

// Two decimals with the tail trimmed: 12.50 becomes 12.5 and 3.00 becomes 3. Trimming stops once
// the point is gone, so 100.00 keeps its zeros as 100. A tiny negative that trims to -0 is written
// as 0.
QString number(double v) {
  QString s = QString::number(v, 'f', 2);
  while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString pathData(const QPainterPath& path) {
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        // A new subpath closes the one before it; the last is closed after the loop.
        if (!d.isEmpty()) d += u'Z';
        d += u'M' + number(e.x) + u' ' + number(e.y);
        break;
      case QPainterPath::LineToElement: d += u'L' + number(e.x) + u' ' + number(e.y); break;
      case QPainterPath::CurveToElement: {
        // Qt stores a cubic curve as three elements: this one holds the first control point, the
        // next two the second control point and the end. Skipping two keeps the loop from meeting
        // them again.
        const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
        d += u'C' + number(e.x) + u' ' + number(e.y) + u' ' + number(c2.x) + u' ' + number(c2.y) + u' ' +
             number(end.x) + u' ' + number(end.y);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement: break;
    }
  }
  if (!d.isEmpty()) d += u'Z';
  return d;
}

// Writes a start tag as the source spells it (prefixes and namespace declarations kept), where
// the writer's own namespace handling would invent prefixes.
void writeStartAsIs(QXmlStreamWriter& w, const QXmlStreamReader& in, const QString& name,
                    const QXmlStreamAttributes& attributes) {
  w.writeStartElement(name);
  // The reader reports namespace declarations apart from the attributes, so copying the attributes
  // alone would lose them.
  for (const QXmlStreamNamespaceDeclaration& ns : in.namespaceDeclarations()) {
    const QString prefix = ns.prefix().toString();
    w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                     ns.namespaceUri().toString());
  }
  for (const QXmlStreamAttribute& a : attributes) w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
}

// Accepts the two keywords or a number from 600 up; other words, and an empty weight, fail the
// conversion and count as regular.
bool isBold(const QString& weight) {
  if (weight == QLatin1String("bold") || weight == QLatin1String("bolder")) return true;
  bool ok = false;
  const int w = weight.toInt(&ok);
  return ok && w >= 600;
}

}  // namespace

SvgTextOutliner::SvgTextOutliner(QString regularFamily, QString boldFamily)
    : regularFamily_(std::move(regularFamily)), boldFamily_(std::move(boldFamily)) {}

QByteArray SvgTextOutliner::outline(const QByteArray& svg) {
  error_.clear();
  QByteArray out;
  QXmlStreamReader in(svg);
  QXmlStreamWriter w(&out);
  // Inherited text attributes, one map per open element.
  std::vector<QHash<QString, QString>> inherited{{}};
  // The inherited stack starts with one empty map, so back() is valid even at the root element.
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement() && in.name() == QLatin1String("text")) {
      // A copy, so that the element's own values override the inherited ones without reaching its
      // siblings.
      QHash<QString, QString> attrs = inherited.back();
      QXmlStreamAttributes kept;
      for (const QXmlStreamAttribute& a : in.attributes()) {
        const QString name = a.qualifiedName().toString();
        if (kTextAttributes.contains(name) || name == QLatin1String("x") || name == QLatin1String("y") ||
            name == QLatin1String("dominant-baseline")) {
          attrs.insert(name, a.value().toString());
        } else {
          kept.append(a);
        }
      }
      // This also moves the reader to the closing tag, so the attributes have to be collected
      // before it. A nested element raises an error here.
      const QString words = in.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
      if (in.hasError()) break;

      QFont font(isBold(attrs.value(QStringLiteral("font-weight"))) ? boldFamily_ : regularFamily_);
      font.setBold(isBold(attrs.value(QStringLiteral("font-weight"))));
      const double size =
          attrs.value(QStringLiteral("font-size"), QStringLiteral("12")).remove(QStringLiteral("px")).toDouble();
      // Outlines come from a large size scaled down, so they carry no hinting of a small size.
      constexpr double kDesign = 1000.0;
      font.setPixelSize(int(kDesign));
      font.setHintingPreference(QFont::PreferNoHinting);
      font.setKerning(true);
      const double spacing = attrs.value(QStringLiteral("letter-spacing"), QStringLiteral("0")).toDouble();
      // Spacing is enlarged along with the glyphs: 2 at font size 20 becomes 100 at the design
      // size, and the later scale of 0.02 brings it back to 2.
      if (spacing != 0.0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing * kDesign / size);
      QPainterPath glyphs;
      glyphs.addText(0, 0, font, words);
      const double advance = QFontMetricsF(font).horizontalAdvance(words) * size / kDesign;
      const QString anchor = attrs.value(QStringLiteral("text-anchor"), QStringLiteral("start"));
      // The path always starts at its left edge, so the anchor becomes a shift: with x 100 and an
      // advance of 80, middle starts the words at 60 and end at 20.
      const double shift = anchor == QLatin1String("middle") ? advance / 2
                           : anchor == QLatin1String("end")  ? advance
                                                             : 0.0;
      QTransform place;
      // Translating before scaling makes the glyph points scale first and then move, so x and y
      // stay in the picture's own units.
      place.translate(attrs.value(QStringLiteral("x"), QStringLiteral("0")).toDouble() - shift,
                      attrs.value(QStringLiteral("y"), QStringLiteral("0")).toDouble());
      place.scale(size / kDesign, size / kDesign);

      const QString prefix = in.prefix().toString();
      writeStartAsIs(w, in, prefix.isEmpty() ? QStringLiteral("path") : prefix + QStringLiteral(":path"), kept);
      w.writeAttribute(QStringLiteral("aria-label"), words);
      w.writeAttribute(QStringLiteral("d"), pathData(place.map(glyphs)));
      w.writeEndElement();
      // The closing tag is already consumed and no map was pushed for this element, so the pop
      // below must not run.
      continue;
    }
    if (in.isStartElement()) {
      QHash<QString, QString> attrs = inherited.back();
      for (const QXmlStreamAttribute& a : in.attributes()) {
        const QString name = a.qualifiedName().toString();
        if (kTextAttributes.contains(name)) attrs.insert(name, a.value().toString());
      }
      // Pushed for each copied element, even one that sets no text attributes, so that its end tag
      // pops exactly this map.
      inherited.push_back(std::move(attrs));
      writeStartAsIs(w, in, in.qualifiedName().toString(), in.attributes());
      continue;
    } else if (in.isEndElement() && inherited.size() > 1) {
      inherited.pop_back();
    }
    w.writeCurrentToken(in);
  }
  // Reached with an error both from the break above and from malformed XML that ended the loop.
  if (in.hasError()) {
    error_ = QStringLiteral("line %1: %2").arg(in.lineNumber()).arg(in.errorString());
    return {};
  }
  return out;
}
