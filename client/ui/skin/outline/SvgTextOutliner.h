#pragma once

#include <QByteArray>
#include <QString>

// Turns every <text> element of an SVG into a <path> of the glyph outlines, drawn with the
// application's CJK font, so a picture holds its words as shapes: they render the same on
// every machine, with or without the font, and stay sharp at any scale. The source keeps the
// <text> (editable); only the built copy is outlined.
//
// A <text> takes x, y, font-size (pixels), font-weight (bold or 600 and above), text-anchor
// (start, middle, end) and letter-spacing from itself or its ancestors; its other attributes
// (fill, opacity, transform, id, class) move to the path, and the words stay in aria-label.
// Nested elements inside a <text> are refused.
class SvgTextOutliner {
 public:
  SvgTextOutliner(QString regularFamily, QString boldFamily);

  // The outlined document, or an empty array with error() set.
  QByteArray outline(const QByteArray& svg);
  const QString& error() const { return error_; }

 private:
  QString regularFamily_, boldFamily_;
  QString error_;
};
