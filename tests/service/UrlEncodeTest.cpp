/*
 * Passes a table of strings to SubM::UrlEncode and compares each result with its exact expected
 * text. Some punctuation stays as it is, while the listed Chinese characters become one %XX for
 * each of their two bytes, as 中 becomes %D6%D0.
 */
#include <gtest/gtest.h>

#include "client/service/SubM.h"

namespace {

struct EncodeCase {
  QString value;
  const char* encoded;
};

TEST(UrlEncode, EncodesExactlyTheListedCharacters) {
  const EncodeCase cases[] = {
      {QStringLiteral("abc123"), "abc123"},
      {QStringLiteral("%20"), "%2520"},
      {QStringLiteral("a b"), "a%20b"},
      {QStringLiteral("中"), "%D6%D0"},
      {QStringLiteral("网络"), "%CD%F8%C2%E7"},
      {QStringLiteral("?:;,.-_~!*()"), "?:;,.-_~!*()"},
      {QStringLiteral("\n\r+# /\\'&="), "%0A%0D%2B%23%20%2F%5C%27%26%3D"},
      {QStringLiteral("user&pMode=1"), "user%26pMode%3D1"},
      {QStringLiteral("100%"), "100%25"},
      {QStringLiteral("x\u0627y"), "x\u0627y"},  // outside the code page: unchanged
      {QStringLiteral("€"), "€"},                // a single byte of the code page: unchanged
      {QString(), ""},
  };
  for (const EncodeCase& c : cases) {
    // Names the input when a row fails, since one test runs the whole table.
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(SubM::UrlEncode(c.value), QString::fromUtf8(c.encoded));
  }
}

}  // namespace
