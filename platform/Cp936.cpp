#include "platform/Cp936.h"

#include <cstring>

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
    // Looks up one UTF-16 unit at a time, so a character outside the basic plane is handled as two
    // separate surrogates.
    const quint16 code = kToCode[qc.unicode()];
    if (code == kUnmapped) out.append('?');
    else if (code > 0xFF) {
      out.append(char(code >> 8));
      out.append(char(code & 0xFF));
    } else out.append(char(code));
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
      // Only a mapped pair uses up the second byte. Otherwise the lead byte is looked up alone and
      // the next byte is read afresh, so a line break after a stray lead byte survives.
      if (u != kReplacement) {
        out.append(QChar(u));
        ++i;
        continue;
      }
    }
    out.append(QChar(kToUnicode[b]));
  }
  return out;
}

std::optional<QByteArray> toUtf8(QByteArrayView bytes) {
  QByteArray out;
  // The most a byte can give is 3 bytes (0x80 alone, the euro sign): with room for that the loop
  // needs no checks. The text is read once and dropped, and the pages of a large buffer that are
  // never written to are never touched.
  out.resize(bytes.size() * 3 + 8);
  char* to = out.data();
  const auto* from = reinterpret_cast<const quint8*>(bytes.data());
  const auto* const end = from + bytes.size();
  while (from < end) {
    // Markup and numbers: ASCII, eight bytes at a time.
    while (end - from >= 8) {
      quint64 word;
      std::memcpy(&word, from, 8);
      if (word & 0x8080808080808080ULL) break;
      std::memcpy(to, &word, 8);
      to += 8;
      from += 8;
    }
    if (from == end) break;
    const quint8 b = *from;
    if (b < 0x80) {
      *to++ = char(b);
      ++from;
      continue;
    }
    char16_t u = kReplacement;
    if (isLeadByte(b) && end - from >= 2) {
      u = kToUnicode[quint16(b << 8 | from[1])];
      from += 2;
    } else {
      u = kToUnicode[b];
      from += 1;
    }
    if (u == kReplacement || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    if (u < 0x800) {
      *to++ = char(0xC0 | (u >> 6));
      *to++ = char(0x80 | (u & 0x3F));
    } else {
      *to++ = char(0xE0 | (u >> 12));
      *to++ = char(0x80 | ((u >> 6) & 0x3F));
      *to++ = char(0x80 | (u & 0x3F));
    }
  }
  out.resize(to - out.data());
  return out;
}

bool isDoubleByte(char16_t ch) {
  const quint16 code = kToCode[ch];
  return code != kUnmapped && code > 0xFF;
}

qint16 signedCode(char16_t ch) {
  const quint16 code = kToCode[ch];
  // Codes from 0x8000 up turn negative: 0xB0A1 gives 45217 - 65536 = -20319. An unmapped character
  // counts as '?', matching encode().
  return code == kUnmapped ? qint16('?') : qint16(code);
}

}  // namespace Cp936
