#include "client/ui/skin/VbColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace VbColor {
namespace {

// The system colours by number, with the palette role and group that stand for them.
QColor systemColor(quint32 index) {
  const QPalette palette = QGuiApplication::palette();
  auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) { return palette.color(g, r); };
  switch (index) {
    case 0x00: return role(QPalette::Mid);                       // scroll bars
    case 0x01: return role(QPalette::Dark);                      // desktop
    case 0x02: return role(QPalette::Highlight);                 // active title bar
    case 0x03: return role(QPalette::Mid);                       // inactive title bar
    case 0x04: return role(QPalette::Window);                    // menu bar
    case 0x05: return role(QPalette::Base);                      // window background
    case 0x06: return role(QPalette::Shadow);                    // window frame
    case 0x07: return role(QPalette::WindowText);                // menu text
    case 0x08: return role(QPalette::Text);                      // window text
    case 0x09: return role(QPalette::HighlightedText);           // active title bar text
    case 0x0A: return role(QPalette::Mid);                       // active border
    case 0x0B: return role(QPalette::Mid);                       // inactive border
    case 0x0C: return role(QPalette::Dark);                      // application workspace
    case 0x0D: return role(QPalette::Highlight);                 // highlight
    case 0x0E: return role(QPalette::HighlightedText);           // highlight text
    case 0x0F: return role(QPalette::Button);                    // button face
    case 0x10: return role(QPalette::Dark);                      // button shadow
    case 0x11: return role(QPalette::Text, QPalette::Disabled);  // grey text
    case 0x12: return role(QPalette::ButtonText);                // button text
    case 0x13: return role(QPalette::Text, QPalette::Inactive);  // inactive title bar text
    case 0x14: return role(QPalette::Light);                     // button highlight
    case 0x15: return role(QPalette::Shadow);                    // button dark shadow
    case 0x16: return role(QPalette::Midlight);                  // button light
    case 0x17: return role(QPalette::ToolTipText);               // tip text
    case 0x18: return role(QPalette::ToolTipBase);               // tip background
    default: return role(QPalette::WindowText);
  }
}

}  // namespace

QColor toColor(quint32 value) {
  if (value & kSystemFlag) return systemColor(value & 0xFFu);
  return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

quint32 fromColor(const QColor& color) {
  return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

std::optional<quint32> parse(const QString& text) {
  QString t = text.trimmed();
  if (t.endsWith(u'&')) t.chop(1);
  bool ok = false;
  quint32 value = 0;
  if (t.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive)) {
    value = t.mid(2).toUInt(&ok, 16);
  } else {
    // A stored negative number is the same 32 bits (system colours read as signed longs).
    const qint64 n = t.toLongLong(&ok);
    ok = ok && n >= -2147483648LL && n <= 4294967295LL;
    value = quint32(n);
  }
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace VbColor
