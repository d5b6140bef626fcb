#include "platform/Cp936.h"

#include "platform/Cp936Tables.h"

namespace {

using Cp936Tables::kToCode;
using Cp936Tables::kToUnicode;
using Cp936Tables::kUnmapped;

constexpr char16_t kReplacement = u'\uFFFD';

bool isLeadByte(quint8 b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

namespace Cp936 {

QByteArray encode(QStringView text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar qc : text) {
    const quint16 code = kToCode[qc.unicode()];
    if (code == kUnmapped) out.append('?');
    else if (code > 0xFF) { out.append(char(code >> 8)); out.append(char(code & 0xFF)); }
    else out.append(char(code));
  }
  return out;
}

QString decode(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const quint8 b = quint8(bytes[i]);
    if (isLeadByte(b) && i + 1 < bytes.size()) {
      const quint16 code = quint16(b << 8 | quint8(bytes[i + 1]));
      const char16_t u = kToUnicode[code];
      if (u != kReplacement) { out.append(QChar(u)); ++i; continue; }
    }
    out.append(QChar(kToUnicode[b]));
  }
  return out;
}

bool isDoubleByte(char16_t ch) {
  const quint16 code = kToCode[ch];
  return code != kUnmapped && code > 0xFF;
}

qint16 signedCode(char16_t ch) {
  const quint16 code = kToCode[ch];
  return code == kUnmapped ? qint16('?') : qint16(code);
}

}  // namespace Cp936
