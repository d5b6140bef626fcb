#include <gtest/gtest.h>

#include "client/service/SubM.h"

namespace {

struct TypeCase {
  const char* reply;
  const char* type;
};

TEST(ReplyMessage, TypeKeyword) {
  const TypeCase cases[] = {
      {"VELTROWEBMESSAGE return=OK", "VELTROWEBMESSAGE"},
      {"VELTROWEBMESSAGE ", "VELTROWEBMESSAGE"},     // keyword and a space: typed, no fields
      {"VELTROWEBMESSAGE", ""},                      // one word without a space: no type
      {"veltrouserdata Level=3", "VELTROUSERDATA"},  // reported in upper case
      {"", ""},
      {" VELTROWEBMESSAGE return=OK", ""},  // begins with a space
      {"VELTRO-WEB return=OK", ""},         // "-" is outside the keyword alphabet
      {"A_1 x", "A_1"},
      {"<html> body", ""},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(SubM::getMsgType(QString::fromUtf8(c.reply)), QString::fromUtf8(c.type));
  }
}

struct ValueCase {
  const char* reply;
  const char* name;
  QString value;
};

TEST(ReplyMessage, FieldValues) {
  const ValueCase cases[] = {
      {"VELTROWEBMESSAGE return=OK", "return", QStringLiteral("OK")},
      {"VELTROWEBMESSAGE return=OK return=Again", "return", QStringLiteral("Again")},  // last wins
      {"VELTROWEBMESSAGE RETURN=OK", "return", QStringLiteral("OK")},                  // any case
      {"VELTROWEBMESSAGE return=OK", "RETURN", QStringLiteral("OK")},
      {"X name=.5", "name", QString()},                   // starts outside the alphabet: absent
      {"X version=1.0", "version", QStringLiteral("1")},  // stops at the first other character
      {"X version=1$46$0$46$7", "version", QStringLiteral("1.0.7")},
      {"X n=$0x4e2d$", "n", QStringLiteral("中")},
      {"X n=$20013$", "n", QStringLiteral("中")},
      {"X n=$20013$a$20013$", "n", QStringLiteral("中a中")},  // a repeated escape, every place
      {"X n=$45$5", "n", QStringLiteral("-5")},
      {"X n=$0X4E2D$", "n", QStringLiteral("中")},
      {"X n=", "n", QString()},  // nothing after "=": absent
      {"X other=1", "n", QString()},
      {"Xn=1", "n", QString()},                         // a field needs the space before it
      {"X n=a$b", "n", QStringLiteral("a$b")},          // "$" that opens no escape stays
      {"X n=$x1$", "n", QStringLiteral("$x1$")},        // not a number: left as it is
      {"X n=$70000$", "n", QStringLiteral("$70000$")},  // beyond one UTF-16 unit: left as it is
      {"X n=$65$$66$", "n", QStringLiteral("AB")},
      {"X ab=1 b=2", "b", QStringLiteral("2")},               // "b" does not match inside "ab"
      {"X n=$36$49$$49$", "n", QStringLiteral("$49$1")},      // a decoded "$" opens no escape
      {"X n=$70000$49$", "n", QStringLiteral("$70000$49$")},  // nor does the end of one kept
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + " / " + c.name);
    EXPECT_EQ(SubM::getMsgValue(QString::fromUtf8(c.reply), QString::fromUtf8(c.name)), c.value);
  }
}

TEST(ReplyMessage, AValueOfTwoHundredThousandEscapesDecodesWhole) {
  QString raw, expected;
  for (int i = 0; i < 200000; ++i) {
    const char16_t unit = char16_t(0x4e00 + i % 5000);
    raw += i % 2 ? QStringLiteral("$%1$").arg(uint(unit)) : QStringLiteral("$0x%1$").arg(uint(unit), 0, 16);
    expected += QChar(unit);
    if (i % 1000 == 0) {
      raw += QStringLiteral("a_");
      expected += QStringLiteral("a_");
    }
  }
  EXPECT_EQ(SubM::getMsgValue(QStringLiteral("VELTROWEBMESSAGE return=OK v=") + raw + QStringLiteral(" w=1"),
                              QStringLiteral("v")),
            expected);
}

TEST(ReplyMessage, HighEscapesGiveTheirUnit) {
  const QString v = SubM::getMsgValue(QStringLiteral("X n=$32768$$65535$$0$"), QStringLiteral("n"));
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(v[0].unicode(), 0x8000);
  EXPECT_EQ(v[1].unicode(), 0xFFFF);
  EXPECT_EQ(v[2].unicode(), 0);
}

TEST(ReplyMessage, NamesWithPatternCharactersAreTakenLiterally) {
  EXPECT_EQ(SubM::getMsgValue(QStringLiteral("X a.b=1 axb=2"), QStringLiteral("a.b")), QStringLiteral("1"));
  EXPECT_EQ(SubM::getMsgValue(QStringLiteral("X a=1"), QStringLiteral("(")), QString());
}

}  // namespace
