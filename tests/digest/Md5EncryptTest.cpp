#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

#include "platform/md5/Md5Core.h"
#include "client/digest/Md5Encrypt.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"

namespace {

const Md5Encrypt& md5 = Md5Encrypt::shared();

TEST(Md5Encrypt, Rfc1321TestSuite) {
  const std::pair<const char*, const char*> suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : suite) {
    SCOPED_TRACE(text);
    const QString expected = QString::fromLatin1(digest);
    EXPECT_EQ(md5.Md5(QString::fromLatin1(text), 32), expected.toUpper());
    EXPECT_EQ(md5.Md5(QString::fromLatin1(text), 16), expected.mid(8, 16));
  }
}

TEST(Md5Encrypt, OnlyBits16And32HaveAForm) {
  for (qint16 bit : {0, 8, 64, -16, 31}) EXPECT_EQ(md5.Md5(QStringLiteral("abc"), bit), QString()) << bit;
}

TEST(Md5Encrypt, SingleByteTextsMatchTheStandardDigest) {
  // Random texts over every single-byte character of the code page, across the block boundaries.
  QString singleBytes;
  for (char16_t c = 0; c < 0x80; ++c) singleBytes += QChar(c);
  singleBytes += QChar(u'€');
  QRandomGenerator rng(936);
  for (int length : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    QString text;
    for (int i = 0; i < length; ++i) text += singleBytes[rng.bounded(int(singleBytes.size()))];
    const QByteArray expected = QCryptographicHash::hash(Cp936::encode(text), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(md5.Md5(text, 32), QString::fromLatin1(expected).toUpper()) << "length " << length;
  }
}

// The character rule written out independently: one position per character, its signed
// 16-bit code sign-extended into the word.
QString byCharacterRule(const QString& text) {
  const std::size_t n = std::size_t(text.size());
  const std::size_t words = ((n + 8) / 64 + 1) * 16;
  std::vector<std::uint32_t> w(words, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::int32_t code = Cp936::signedCode(text[qsizetype(k)].unicode());
    w[k / 4] |= std::uint32_t(code) << (8 * (k % 4));
  }
  w[n / 4] |= 0x80u << (8 * (n % 4));
  w[words - 2] = std::uint32_t(n * 8);
  w[words - 1] = std::uint32_t(n >> 29);
  const std::string hex = Md5Core::toHex(Md5Core::digestWords(w), true);
  return QString::fromStdString(hex);
}

TEST(Md5Encrypt, DoubleByteTextsFollowTheCharacterRule) {
  for (const QString& text : {QStringLiteral("中"), QStringLiteral("密码"), QStringLiteral("a中b"),
                              QStringLiteral("网络存储专家VELTRO"), QStringLiteral("x\u0627y")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(md5.Md5(text, 32), byCharacterRule(text));
    // And not the plain digest of the code page bytes.
    const QByteArray bytewise = QCryptographicHash::hash(Cp936::encode(text), QCryptographicHash::Md5).toHex();
    if (text.contains(QChar(u'中')) || text.contains(QChar(u'密')) || text.contains(QChar(u'网'))) {
      EXPECT_NE(md5.Md5(text, 32), QString::fromLatin1(bytewise).toUpper());
    }
  }
  // A character outside the code page counts as "?".
  EXPECT_EQ(md5.Md5(QStringLiteral("x\u0627y"), 32), md5.Md5(QStringLiteral("x?y"), 32));
  // One double-byte character is one position: its word holds the sign-extended code, then 0x80.
  std::vector<std::uint32_t> w(16, 0);
  w[0] = 0xFFFFD6D0u | (0x80u << 8);
  w[14] = 8;
  EXPECT_EQ(md5.Md5(QStringLiteral("中"), 32), QString::fromStdString(Md5Core::toHex(Md5Core::digestWords(w), true)));
}

TEST(Md5Core, BytesDigestMatchesQt) {
  QRandomGenerator rng(5);
  for (int length : {0, 3, 55, 56, 64, 2168, 100000}) {
    QByteArray data(length, '\0');
    for (char& c : data) c = char(rng.bounded(256));
    const auto d =
        Md5Core::digestBytes(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    EXPECT_EQ(QByteArray::fromStdString(Md5Core::toHex(d, false)),
              QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())
        << length;
  }
}

TEST(Md5Encrypt, SampledFileDigest) {
  TestFolder folder;
  folder.write(QStringLiteral("empty.bin"), QByteArray());
  EXPECT_EQ(md5.BTagFile(folder.file(QStringLiteral("empty.bin")), 16), md5.Md5(QString(32, QLatin1Char(' ')), 32));

  QByteArray data;
  for (int i = 0; i < 1000; ++i) data.append(char(i * 7 % 256));
  folder.write(QStringLiteral("data.bin"), data);
  // Positions L / n * i + 1 (1-based), rounded half to even: 1, 126, 251, ...
  QString sample;
  const int n = 8;
  for (int i = 0; i < n; ++i) {
    const double pos = std::nearbyint(1000.0 / n * i + 1);
    sample += QChar(char16_t(quint8(data[qsizetype(pos) - 1])));
  }
  std::vector<qint16> unused;
  (void)unused;
  // Byte values above 127 enter as themselves, so compare against the word-level rule directly.
  QByteArray sampleBytes;
  for (QChar c : sample) sampleBytes.append(char(c.unicode()));
  const QByteArray expected = QCryptographicHash::hash(sampleBytes, QCryptographicHash::Md5).toHex().toUpper();
  EXPECT_EQ(md5.BTagFile(folder.file(QStringLiteral("data.bin")), n), QString::fromLatin1(expected));
}

// A file that is not there (or is a folder) is an error its caller sees, with the path and the
// reason, never a digest of nothing.
TEST(Md5Encrypt, SampledDigestOfAMissingFileIsAnError) {
  TestFolder folder;
  QDir().mkpath(folder.file(QStringLiteral("folder.bin")));
  for (const char* name : {"missing.bin", "folder.bin"}) {
    SCOPED_TRACE(name);
    const QString path = folder.file(QLatin1String(name));
    try {
      const QString digest = md5.BTagFile(path, 16);
      ADD_FAILURE() << "no error, digest \"" << digest.toStdString() << '"';
    } catch (const Md5Encrypt::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
