#include "platform/Cp936.h"

#include <array>
#include <iconv.h>

namespace {

constexpr quint16 kUnmapped = 0xFFFF;  // no GBK code ends in a 0xFF byte
constexpr char16_t kReplacement = u'\uFFFD';

// Both directions as flat tables, built once from glibc's converter: per-unit lookups keep the
// "?" rule exact and make conversion a plain loop.
struct Tables {
  std::array<quint16, 65536> toCode{};      // UTF-16 unit -> byte or lead<<8|trail
  std::array<char16_t, 65536> toUnicode{};  // byte or lead<<8|trail -> UTF-16 unit

  Tables() {
    toCode.fill(kUnmapped);
    toUnicode.fill(kReplacement);
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      for (char16_t c = 0; c < 0x80; ++c) set(c, c);
      return;
    }
    for (quint32 u = 0; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      char in[2] = {char(u & 0xFF), char(u >> 8)};
      char out[8];
      char* inp = in;
      char* outp = out;
      size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) continue;
      const size_t n = sizeof out - outLeft;
      if (n == 1) set(char16_t(u), quint8(out[0]));
      else if (n == 2) set(char16_t(u), quint16(quint8(out[0]) << 8 | quint8(out[1])));
    }
    iconv_close(cd);
  }

  void set(char16_t unit, quint16 code) {
    toCode[unit] = code;
    if (toUnicode[code] == kReplacement) toUnicode[code] = unit;
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

bool isLeadByte(quint8 b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

namespace Cp936 {

QByteArray encode(QStringView text) {
  const Tables& t = tables();
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar qc : text) {
    const quint16 code = t.toCode[qc.unicode()];
    if (code == kUnmapped) out.append('?');
    else if (code > 0xFF) { out.append(char(code >> 8)); out.append(char(code & 0xFF)); }
    else out.append(char(code));
  }
  return out;
}

QString decode(QByteArrayView bytes) {
  const Tables& t = tables();
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const quint8 b = quint8(bytes[i]);
    if (isLeadByte(b) && i + 1 < bytes.size()) {
      const quint16 code = quint16(b << 8 | quint8(bytes[i + 1]));
      const char16_t u = t.toUnicode[code];
      if (u != kReplacement) { out.append(QChar(u)); ++i; continue; }
    }
    out.append(QChar(t.toUnicode[b]));
  }
  return out;
}

bool isDoubleByte(char16_t ch) {
  const quint16 code = tables().toCode[ch];
  return code != kUnmapped && code > 0xFF;
}

qint16 signedCode(char16_t ch) {
  const quint16 code = tables().toCode[ch];
  return code == kUnmapped ? qint16('?') : qint16(code);
}

}  // namespace Cp936
