#pragma once

#include <optional>

#include <QColor>
#include <QString>

// Colours as the windows' designs write them: &H00BBGGRR (blue, green, red from the high byte
// down), or &H800000nn for the system colour nn, which maps to the palette role that plays
// that part here.
namespace VbColor {

constexpr quint32 kSystemFlag = 0x80000000u;

QColor toColor(quint32 value);
// The number back, for colours stored as numbers (BBGGRR).
quint32 fromColor(const QColor& color);
// Reads "&H00BBGGRR&", "&H80000002" (case-insensitive, trailing "&" optional) or a decimal
// number, as stored settings hold them; nothing when the text is neither.
std::optional<quint32> parse(const QString& text);

}  // namespace VbColor
