/*
 * Computes MD5 digests over a list of 16-bit codes, one byte position per code. Md5 fills the list
 * from the characters of a text, BTagFile from bytes sampled across a file; both then go through
 * digestOfCodes, which pads the message and formats the result.
 */
#include "client/digest/Md5Encrypt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "platform/md5/Md5Core.h"
#include "platform/Cp936.h"

namespace {

// Words from signed 16-bit character codes, padded as the service's digest does.
QString digestOfCodes(const std::vector<qint16>& codes, qint16 bit) {
  if (bit != 16 && bit != 32) return {};
  const std::size_t n = codes.size();
  // Leaves room for the 0x80 mark and the 8 length bytes: 55 codes fit in 16 words, 56 need 32.
  const std::size_t wordCount = ((n + 8) / 64 + 1) * 16;
  std::vector<std::uint32_t> words(wordCount, 0);
  for (std::size_t k = 0; k < n; ++k) {
    // A negative code keeps its sign bits: 0xB0A1 widens to 0xFFFFB0A1 and, at k = 0, fills the
    // whole word. Later codes are ORed into those bits, so the result differs from MD5 over the
    // plain bytes.
    const std::uint32_t widened = std::uint32_t(std::int32_t(codes[k]));
    words[k / 4] |= widened << (8 * (k % 4));
  }
  words[n / 4] |= 0x80u << (8 * (n % 4));
  words[wordCount - 2] = std::uint32_t(n * 8);
  words[wordCount - 1] = std::uint32_t(std::uint64_t(n) >> 29);
  const Md5Core::Words digest = Md5Core::digestWords(words);
  const std::string hex = bit == 32 ? Md5Core::toHex(digest, true) : Md5Core::toHex(digest, false, 1, 2);
  return QString::fromLatin1(hex.data(), qsizetype(hex.size()));
}

}  // namespace

QString Md5Encrypt::Md5(const QString& sMessage, qint16 bit) const {
  std::vector<qint16> codes;
  codes.reserve(std::size_t(sMessage.size()));
  for (QChar c : sMessage) codes.push_back(Cp936::signedCode(c.unicode()));
  return digestOfCodes(codes, bit);
}

QString Md5Encrypt::BTagFile(const QString& filepath, int TagLen) const {
  const auto fail = [&filepath](const char* why) {
    return FileError(QStringLiteral("%1: %2").arg(filepath, QLatin1String(why)).toStdString());
  };
  QFileInfo info(filepath);
  if (!info.exists()) throw fail("no such file");
  if (!info.isFile()) throw fail("not a file");
  const qint64 length = info.size();
  // An empty file has nothing to sample and gets the digest of 32 spaces.
  if (length == 0) return Md5(QString(32, QLatin1Char(' ')), 32);
  QFile file(filepath);
  if (!file.open(QIODevice::ReadOnly)) throw fail("cannot be opened");
  std::vector<qint16> codes;
  codes.reserve(std::size_t(std::max(TagLen, 0)));
  // With 10 bytes and TagLen 4 the positions 1, 3.5, 6 and 8.5 round to 1, 4, 6 and 8, which are
  // offsets 0, 3, 5 and 7.
  for (int i = 0; i < TagLen; ++i) {
    // 1-based position, rounded half to even as the original sampler does.
    const double position = std::nearbyint(double(length) / TagLen * i + 1);
    char byte = 0;
    // A position past the end (more samples than bytes) reads as 0.
    if (!file.seek(qint64(position) - 1) || file.read(&byte, 1) != 1) byte = 0;
    // Through quint8 the code stays within 0 to 255, so no sign bits spread as they can in Md5.
    codes.push_back(qint16(quint8(byte)));
  }
  return digestOfCodes(codes, 32);
}

const Md5Encrypt& Md5Encrypt::shared() {
  static const Md5Encrypt instance;
  return instance;
}
