/*
 * Pins TitlePunctuation down to one exact set of characters. The first test compares contains()
 * with a handwritten list over the whole 16-bit range and then checks characters() against that
 * list. The second names near misses that must stay part of a title.
 */
#include <gtest/gtest.h>

#include <set>

#include "client/words/TitlePunctuation.h"

namespace {

TEST(TitlePunctuation, HoldsExactlyTheSeparators) {
  // Written out one by one rather than derived.
  const char16_t expected[] = {
      u'!',   u'"',   u'#',   u'$',   u'%',   u'&',   u'\'',  u'(',   u')',   u'*',   u'+',   u',',   u'-',   u'.',
      u'/',   u':',   u';',   u'<',   u'=',   u'>',   u'?',   u'@',   u'[',   u'\\',  u']',   u'^',   u'_',   u'`',
      u'{',   u'|',   u'}',   u'~',   0xFF01, 0xFFE5, 0x2026, 0xFF08, 0xFF09, 0x2014, 0x00B7, 0xFF1A, 0x201C, 0x300A,
      0x300B, 0xFF1F, 0x3001, 0x3010, 0x3011, 0xFF1B, 0x2018, 0xFF0C, 0x3002, u'\r',  u'\n',  u'\t',
  };
  ASSERT_EQ(std::size(expected), 54u);
  const std::set<char16_t> members(std::begin(expected), std::end(expected));
  ASSERT_EQ(members.size(), 54u);
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (char32_t u = 0; u < 0x10000; ++u) {
    const char16_t c = char16_t(u);
    EXPECT_EQ(TitlePunctuation::contains(c), members.count(c) == 1) << "U+" << std::hex << unsigned(u);
  }
  EXPECT_EQ(TitlePunctuation::characters().size(), 54);
  for (QChar c : TitlePunctuation::characters()) EXPECT_TRUE(members.count(c.unicode()));
}

// The opening quotes 0x201C and 0x2018 separate; their closing partners 0x201D and 0x2019 do not.
TEST(TitlePunctuation, KeepsBlanksAndClosingQuotes) {
  for (char16_t c : {u' ', char16_t(0x3000), char16_t(0x201D), char16_t(0x2019), u'a', u'Z', u'0', u'9',
                     char16_t(0x4E03), char16_t(0xFF0D), char16_t(0x00A0)}) {
    EXPECT_FALSE(TitlePunctuation::contains(c)) << "U+" << std::hex << unsigned(c);
  }
}

}  // namespace
