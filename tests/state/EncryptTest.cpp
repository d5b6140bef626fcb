/*
 * Checks the character substitution in Encrypt_, which swaps each character of one 64-character
 * alphabet for the one at the same position in a second alphabet. The tests cover the alphabets
 * themselves, their agreement with the copy in the Python development service, and the round trip
 * for text inside and outside them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "client/state/Encrypt_.h"

namespace {

TEST(Encrypt, AlphabetsAreTwoOrdersOfTheSame64Characters) {
  const QString first = Encrypt_::firstAlphabet();
  const QString second = Encrypt_::secondAlphabet();
  ASSERT_EQ(first.size(), 64);
  ASSERT_EQ(second.size(), 64);
  const QSet<QChar> a(first.begin(), first.end());
  const QSet<QChar> b(second.begin(), second.end());
  EXPECT_EQ(a.size(), 64);  // distinct
  EXPECT_EQ(a, b);
  int letters = 0, upper = 0, digits = 0, other = 0;
  // The four counts must add up to the whole alphabet: 26 + 26 + 10 + 2 = 64.
  for (QChar c : first) {
    if (c >= u'a' && c <= u'z') ++letters;
    else if (c >= u'A' && c <= u'Z') ++upper;
    else if (c >= u'0' && c <= u'9') ++digits;
    else ++other;
  }
  EXPECT_EQ(letters, 26);
  EXPECT_EQ(upper, 26);
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(other, 2);
  // The separators of the lines it scrambles stay outside, so they survive unchanged.
  for (QChar c : {u'|', u'$', u':'}) EXPECT_FALSE(a.contains(c));
  // No position may hold the same character in both, so every alphabet character changes when
  // scrambled. The checks on "BD" and on the "a" of "a中b" further down rely on this.
  for (int i = 0; i < 64; ++i) EXPECT_NE(first[i], second[i]) << i;
  EXPECT_EQ(Encrypt_::Encrypt(first), second);
  EXPECT_EQ(Encrypt_::Decrypt(second), first);
}

TEST(Encrypt, TheServiceUsesTheSamePair) {
  QFile file(QStringLiteral(VELTRO_SOURCE_DIR "/devservice/veltro_dev/scramble.py"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  auto rows = [&](const char* name) {
    // The name must start a line, and the capture runs to the first closing parenthesis, so the
    // rows themselves cannot hold one.
    const QRegularExpression line(QLatin1String("\n") + QLatin1String(name) + QStringLiteral(" = \\(([^)]*)\\)"));
    QString joined;
    const QString body = line.match(text).captured(1);
    // Only quoted pieces of exactly eight characters are joined, so eight rows make up the 64. A
    // row of another length would be dropped and the comparison would fail.
    for (auto it = QRegularExpression(QStringLiteral("\"([^\"]{8})\"")).globalMatch(body); it.hasNext();) {
      joined += it.next().captured(1);
    }
    return joined;
  };
  EXPECT_EQ(rows("FIRST"), Encrypt_::firstAlphabet());
  EXPECT_EQ(rows("SECOND"), Encrypt_::secondAlphabet());
}

TEST(Encrypt, RoundTripAndCharactersOutsideTheAlphabet) {
  const QStringList texts = {
      QString(),
      QStringLiteral("BD"),
      QStringLiteral("BDdemo|4bf2d8728120d052"),
      QStringLiteral("127.0.0.1$2121$u$p"),
      QStringLiteral("张三|李四 王五"),
      QStringLiteral("a b\tc\r\n"),
      QStringLiteral("\U0001F600x"),
  };
  for (const QString& t : texts) {
    EXPECT_EQ(Encrypt_::Decrypt(Encrypt_::Encrypt(t)), t) << t.toStdString();
    // Decrypting first must also come back, since both directions are one-to-one mappings over the
    // same set of characters.
    EXPECT_EQ(Encrypt_::Encrypt(Encrypt_::Decrypt(t)), t) << t.toStdString();
  }
  const QString outside = QStringLiteral("中文|  .$:!@#");
  EXPECT_EQ(Encrypt_::Encrypt(outside), outside);
  EXPECT_EQ(Encrypt_::Decrypt(outside), outside);
  EXPECT_FALSE(Encrypt_::Encrypt(QStringLiteral("BD")).startsWith(QStringLiteral("BD")));
  const QString mixed = Encrypt_::Encrypt(QStringLiteral("a中b"));
  // A character outside the alphabet keeps both its value and its position between two scrambled
  // ones.
  EXPECT_EQ(mixed[1], QChar(0x4E2D));
  EXPECT_NE(mixed[0], QLatin1Char('a'));
}

}  // namespace
