/*
 * Turns the encoding names found in XML declarations and Content-Type headers into the few
 * encodings the program decodes itself. Both readers pull a label out with a pattern and pass it
 * to one shared lookup, which trims and lowercases it before comparing. Unknown therefore covers a
 * missing label as well as an unfamiliar one.
 */
#include "platform/Charset.h"

#include <algorithm>
#include <array>

#include <QRegularExpression>
#include <QString>

namespace Charset {

namespace {

// Entries must be lower case, since the label is lowercased before the comparison and the list is
// not.
constexpr std::array kCp936Labels = {
    "gb2312",  "gbk",        "cp936",   "euc-cn",    "x-gbk",           "x-euc-cn",    "csgb2312",
    "gb_2312", "gb_2312-80", "chinese", "iso-ir-58", "csiso58gb231280", "windows-936", "ms936",
};
constexpr std::array kUtf8Labels = {"utf-8", "utf8", "unicode-1-1-utf-8"};
constexpr std::array kLatin1Labels = {"iso-8859-1", "latin1", "l1", "us-ascii", "ascii", "windows-1252", "cp1252"};

template <std::size_t N>
bool oneOf(const QString& label, const std::array<const char*, N>& labels) {
  for (const char* known : labels) {
    if (label == QLatin1String(known)) return true;
  }
  return false;
}

QString normalised(QStringView label) { return label.trimmed().toString().toLower(); }

}  // namespace

bool isCp936Label(QStringView label) { return oneOf(normalised(label), kCp936Labels); }

Encoding encodingOfLabel(QStringView label) {
  const QString name = normalised(label);
  if (oneOf(name, kCp936Labels)) return Encoding::Cp936;
  if (oneOf(name, kUtf8Labels)) return Encoding::Utf8;
  if (oneOf(name, kLatin1Labels)) return Encoding::Latin1;
  return Encoding::Unknown;
}

bool hasUtf8Bom(QByteArrayView bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

Encoding xmlDeclaredEncoding(QByteArrayView document) {
  if (hasUtf8Bom(document)) return Encoding::Unknown;
  // [^>] keeps the search inside the declaration, so an encoding attribute on a later element is
  // not taken for it. Only the first 256 bytes are examined, read as Latin-1 so that any byte
  // converts.
  static const QRegularExpression declaration(
      QStringLiteral("^<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
  const auto m = declaration.match(QString::fromLatin1(document.first(std::min<qsizetype>(document.size(), 256))));
  return m.hasMatch() ? encodingOfLabel(m.capturedView(1)) : Encoding::Unknown;
}

Encoding httpBodyEncoding(QByteArrayView body, QByteArrayView contentType) {
  if (hasUtf8Bom(body)) return Encoding::Utf8;
  // The parameter must start the header or follow a semicolon, so a name merely ending in
  // "charset" does not count. "text/html; charset=GBK" captures "GBK", which gives Cp936.
  static const QRegularExpression charset(QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const auto m = charset.match(QString::fromLatin1(contentType));
  return m.hasMatch() ? encodingOfLabel(m.capturedView(1)) : Encoding::Unknown;
}

}  // namespace Charset
