/*
 * Answers separator tests with one array lookup, in a table filled from the character string on
 * first use.
 */
#include "client/words/TitlePunctuation.h"

#include <array>

namespace {

const char16_t kCharacters[] =
    u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
    u"\uFF01\uFFE5\u2026\uFF08\uFF09\u2014\u00B7\uFF1A\u201C\u300A\u300B\uFF1F\u3001\u3010\u3011\uFF1B\u2018\uFF0C\u3002"
    u"\r\n\t";

struct Table {
  // One entry for each char16_t value, so an index needs no range check.
  std::array<bool, 65536> member{};
  Table() {
    // Stops at the terminating zero, so U+0000 is not marked.
    for (const char16_t* p = kCharacters; *p; ++p) member[*p] = true;
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

namespace TitlePunctuation {

bool contains(char16_t ch) { return table().member[ch]; }

const QString& characters() {
  static const QString all = QString::fromUtf16(kCharacters);
  return all;
}

}  // namespace TitlePunctuation
