#include <gtest/gtest.h>

#include "platform/Cp936.h"

namespace {

struct CodeCase {
  char16_t ch;
  int expected;  // signed 16-bit code
  bool doubleByte;
};

TEST(Cp936, SignedCodesFollowTheCodePage) {
  const CodeCase cases[] = {
      {u'A', 65, false},
      {u'\0', 0, false},
      {u'~', 126, false},
      {u'中', qint16(0xD6D0), true},      // D6 D0
      {u'文', qint16(0xCEC4), true},      // CE C4
      {u'，', qint16(0xA3AC), true},      // full-width comma
      {u'€', 128, false},                 // the code page's one single byte above 127
      {u'\u00E9', qint16(0xA8A6), true},  // é is there, among the pinyin letters
      {u'\u0627', 63, false},             // Arabic alif is not: "?"
      {char16_t(0xD83D), 63, false},      // a lone surrogate: "?"
      {u'\u0E01', 63, false},             // Thai
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(int(c.ch));
    EXPECT_EQ(Cp936::signedCode(c.ch), c.expected);
    EXPECT_EQ(Cp936::isDoubleByte(c.ch), c.doubleByte);
  }
  EXPECT_LT(Cp936::signedCode(u'中'), 0) << "double-byte codes are negative as 16-bit values";
}

TEST(Cp936, EncodesAndDecodesRoundTrip) {
  const QString text = QStringLiteral("VELTRO网络存储专家 a-b_c 123");
  const QByteArray bytes = Cp936::encode(text);
  EXPECT_EQ(bytes.size(), 6 + 2 * 6 + 10);
  EXPECT_EQ(bytes.mid(6, 2), QByteArray("\xCD\xF8"));  // 网
  EXPECT_EQ(Cp936::decode(bytes), text);
}

TEST(Cp936, UnmappableUnitsBecomeQuestionMarks) {
  // An emoji is two UTF-16 units, each of which becomes one "?".
  EXPECT_EQ(Cp936::encode(QStringLiteral("a\U0001F600b")), QByteArray("a??b"));
  EXPECT_EQ(Cp936::encode(QStringLiteral("x\u0627y\u0E01")), QByteArray("x?y?"));
}

TEST(Cp936, ToUtf8AgreesWithTheDecoderAndRefusesWhatTheCodePageDoesNotHold) {
  // Every double-byte code the table maps, and every single byte, in one text.
  QByteArray all;
  for (int b = 0; b < 0x80; ++b) all += char(b);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const QByteArray pair{char(lead), char(trail)};
      if (Cp936::decode(pair).size() == 1 && Cp936::decode(pair) != QStringLiteral("\uFFFD")) all += pair;
    }
  }
  const auto utf8 = Cp936::toUtf8(all);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, Cp936::decode(all).toUtf8());
  for (const QByteArray& broken : {QByteArray("ab\xD6", 3), QByteArray("\xD6\x20x", 3), QByteArray("\xFF")}) {
    EXPECT_FALSE(Cp936::toUtf8(broken)) << broken.toHex().toStdString();
  }
}

TEST(Cp936, DecodingBrokenBytesNeverLosesTheRest) {
  // A lead byte at the end, and a lead byte followed by an invalid trail.
  const QString tail = Cp936::decode(QByteArray("ab\xD6", 3));
  EXPECT_EQ(tail.left(2), QStringLiteral("ab"));
  EXPECT_EQ(tail.size(), 3);
  const QString mid = Cp936::decode(QByteArray("\xD6\x20x", 3));
  EXPECT_TRUE(mid.endsWith(QStringLiteral(" x")));
}

}  // namespace
