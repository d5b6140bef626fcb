/*
 * Fetches text replies, takes them apart and prepares text for queries and display. getHttpText
 * turns every failure into "", and getMsgType and getMsgValue answer "" for that, so a caller can
 * parse a reply without checking the request first. getMsgValue finds the raw field and passes it
 * to decodeEscapes. The remaining functions keep no state between calls; the text form of
 * FormatSize reads its number with leadingNumber.
 */
#include "client/service/SubM.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QRegularExpression>

#include "client/service/PageFetch.h"
#include "platform/Cp936.h"

namespace {

// One "$number$" escape: decimal, or hexadecimal after "0x". Nothing for a text that is not a
// number or a number beyond one UTF-16 unit; such an escape stays as it is.
std::optional<QChar> escapedChar(QStringView digits) {
  bool ok = false;
  uint code = 0;
  // "65" and "0x41" both give "A". Without the prefix the digits are decimal, so "41" gives ")"
  // and "4F" is refused.
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) code = digits.mid(2).toUInt(&ok, 16);
  else code = digits.toUInt(&ok, 10);
  if (!ok || code > 0xFFFF) return std::nullopt;
  return QChar(char16_t(code));
}

// "1234567.89" has its point at 7, so commas go in at 4 and then at 1: "1,234,567.89". Going
// leftwards keeps the positions still to come valid. A sign would be counted as a digit;
// FormatSize passes only quotients of at least 1.
QString withThousands(const QString& fixed) {
  qsizetype point = fixed.indexOf(QLatin1Char('.'));
  if (point < 0) point = fixed.size();
  QString out = fixed;
  for (qsizetype i = point - 3; i > 0; i -= 3) out.insert(i, QLatin1Char(','));
  return out;
}

}  // namespace

namespace SubM {

QString getHttpText(const QString& url) {
  const HttpSession::Reply reply = PageFetch::get(url);
  if (!reply.completed || reply.status != 200) return {};
  return reply.text();
}

QString getMsgType(const QString& reply) {
  // The space is part of the match, so a lone word with nothing after it is no type. trimmed()
  // removes the space again.
  static const QRegularExpression re(QStringLiteral("^([a-zA-Z0-9_]*) "), QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(reply);
  if (!m.hasMatch()) return {};
  const QString word = m.captured(0).trimmed();
  return word.isEmpty() ? QString() : word.toUpper();
}

QString getMsgValue(const QString& reply, const QString& name) {
  // The leading space keeps a search for "Exp" from matching inside " L_Exp=5". A raw value ends
  // at the first character outside the class.
  const QRegularExpression field(
      QStringLiteral(" ") + QRegularExpression::escape(name) + QStringLiteral("=([a-zA-Z0-9$_]+)"),
      QRegularExpression::CaseInsensitiveOption);
  QString value;
  for (auto it = field.globalMatch(reply); it.hasNext();) value = it.next().captured(1);
  if (value.isEmpty()) return {};

  return decodeEscapes(value);
}

QString decodeEscapes(QStringView value) {
  // One pass, finding escapes as the pattern "\$([0-9a-fA-Fx]+)\$" does from left to right: an
  // escape that reads as no character is kept as it is, and its closing "$" opens nothing.
  const auto isEscapeDigit = [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'x' || c == u'X';
  };
  QString out;
  out.reserve(value.size());
  qsizetype at = 0;
  while (at < value.size()) {
    const qsizetype dollar = value.indexOf(u'$', at);
    if (dollar < 0) break;
    out += value.sliced(at, dollar - at);
    qsizetype end = dollar + 1;
    while (end < value.size() && isEscapeDigit(value[end])) ++end;
    // A "$" without digits or without a closing "$" is plain text, and the scan goes on right
    // behind it: in "$$41$" the first "$" stays and "$41$" becomes ")".
    if (end == dollar + 1 || end == value.size() || value[end] != u'$') {
      out += u'$';
      at = dollar + 1;
      continue;
    }
    const QStringView digits = value.sliced(dollar + 1, end - dollar - 1);
    if (const auto ch = escapedChar(digits)) out += *ch;
    else out += value.sliced(dollar, end + 1 - dollar);
    at = end + 1;
  }
  // at may equal the size here, which sliced() accepts and answers with an empty view.
  out += value.sliced(at);
  return out;
}

QString UrlEncode(const QString& value) {
  // "%" has to go first: the later steps write "%" themselves, and "%20" would turn into "%2520".
  const QString percentDone = QString(value).replace(QLatin1String("%"), QLatin1String("%25"));
  QString out;
  out.reserve(percentDone.size() * 2);
  for (QChar c : percentDone) {
    if (c.unicode() >= 0x80 && Cp936::isDoubleByte(c.unicode())) {
      const QByteArray bytes = Cp936::encode(QStringView(&c, 1));
      // "中" gives "%D6%D0". The cast to quint8 keeps a signed char from printing as a negative
      // number, and no byte of a double-byte character is below 0x40, so two digits come out
      // without padding.
      for (char b : bytes) out += QLatin1Char('%') + QString::number(quint8(b), 16).toUpper();
    } else {
      out += c;
    }
  }
  // No replacement contains a character that another row replaces, so the order of the rows does
  // not matter.
  static const std::pair<const char*, const char*> kReplacements[] = {
      {"\n", "%0A"}, {"\r", "%0D"}, {"+", "%2B"}, {"#", "%23"}, {" ", "%20"},
      {"/", "%2F"},  {"\\", "%5C"}, {"'", "%27"}, {"&", "%26"}, {"=", "%3D"},
  };
  for (const auto& [from, to] : kReplacements) out.replace(QLatin1String(from), QLatin1String(to));
  return out;
}

QString LeftOfStr(const QString& text, const QString& sep) {
  const qsizetype at = text.indexOf(sep);
  return at < 0 ? QString() : text.left(at);
}

QString RightOfStr(const QString& text, const QString& sep) {
  const qsizetype at = text.indexOf(sep);
  return at < 0 ? QString() : text.mid(at + sep.size());
}

QString FormatSize(double value, qint16 digits) {
  constexpr double kKB = 1024.0, kMB = kKB * 1024.0, kGB = kMB * 1024.0;
  if (!std::isfinite(value)) value = 0;  // no byte count: what a missing number shows
  // Negative values also end here, and digits has no effect: 512 gives "512B".
  if (!(value >= kKB)) return QString::number(value, 'g', 15) + QLatin1Char('B');
  double quotient = 0;
  const char* unit = nullptr;
  // Exactly 1048576 is still shown in KB, with 2 digits as "1,024.00KB"; exactly 1 GB is already
  // "1.00GB".
  if (value <= kMB) {
    quotient = value / kKB;
    unit = "KB";
  } else if (value < kGB) {
    quotient = value / kMB;
    unit = "MB";
  } else {
    quotient = value / kGB;
    unit = "GB";
  }
  // A negative digits counts as 0.
  const int decimals = std::max<int>(digits, 0);
  return withThousands(QString::number(quotient, 'f', decimals)) + QLatin1String(unit);
}

QString FormatSize(const QString& value, qint16 digits) { return FormatSize(leadingNumber(value), digits); }

double leadingNumber(const QString& text) {
  // Text after the number is ignored: "12.5MB" gives 12.5 and "1e3x" gives 1000.
  static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return 0.0;
  // Digits beyond any double are no number either.
  const double value = m.captured(1).toDouble();
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace SubM
