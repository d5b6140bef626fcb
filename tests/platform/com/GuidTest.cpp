/*
 * Converts identifiers between text and their binary fields in both directions. Parsing is lenient
 * about letter case and a full pair of braces and strict about everything else, while formatting
 * has a single form: upper case with braces.
 */
#include <gtest/gtest.h>

#include "digest/Digestor.h"
#include "platform/com/Guid.h"

namespace {

TEST(Guid, ParsesTheRegistryFormInEitherCaseWithOrWithoutBraces) {
  // The first three groups are read as numbers, the last two as eight bytes in written order:
  // "BCFB-D96D44D3DD10" becomes 0xBC, 0xFB, 0xD9 and so on.
  const Com::Guid expected{0xAE6E6277, 0xCED1, 0x4E63, {0xBC, 0xFB, 0xD9, 0x6D, 0x44, 0xD3, 0xDD, 0x10}};
  for (const char* text : {"{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}", "{ae6e6277-ced1-4e63-bcfb-d96d44d3dd10}",
                           "AE6E6277-CED1-4E63-BCFB-D96D44D3DD10", "{Ae6E6277-cED1-4e63-BCfb-D96d44D3dD10}"}) {
    SCOPED_TRACE(text);
    const std::optional<Com::Guid> g = Com::Guid::parse(text);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(*g, expected);
    EXPECT_EQ(g->toString(), "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}");
  }
}

TEST(Guid, RejectsEverythingElse) {
  // Each text is a near miss: a digit too few or too many, dashes absent or shifted, one brace
  // without its partner, a letter beyond F, or a space. The plus sign matters because common
  // number parsers such as strtoul accept it.
  for (const char* text : {"", "{}", "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD1}", "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD100}",
                           "AE6E6277CED14E63BCFBD96D44D3DD10", "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10",
                           "AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}", "(AE6E6277-CED1-4E63-BCFB-D96D44D3DD10)",
                           "{AE6E6277-CED14-E63-BCFB-D96D44D3DD10}", "{AE6E627G-CED1-4E63-BCFB-D96D44D3DD10}",
                           "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD1 }", " AE6E6277-CED1-4E63-BCFB-D96D44D3DD10 ",
                           "{+E6E6277-CED1-4E63-BCFB-D96D44D3DD10}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Com::Guid::parse(text).has_value());
  }
}

TEST(Guid, WellKnownAndDigestServerIdentifiersFormatAsWritten) {
  const struct {
    Com::Guid guid;
    const char* text;
  } cases[] = {
      {Com::IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
      {Com::IID_NULL, "{00000000-0000-0000-0000-000000000000}"},
      {Digestor::CLSID_MD5I, "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"},
      {Digestor::IID_IMD5I, "{E82FBD2A-349A-47BB-9ADE-8E021BBE4E66}"},
      {Digestor::LIBID_DIGESTORLib, "{FDB5917B-A7C1-48BB-9BCA-EB20418BB011}"},
  };
  // Comparing both directions catches a swapped field that a round trip alone would cancel out.
  for (const auto& c : cases) {
    EXPECT_EQ(c.guid.toString(), c.text);
    EXPECT_EQ(Com::Guid::parse(c.text), c.guid);
  }
  EXPECT_NE(Digestor::CLSID_MD5I, Digestor::IID_IMD5I);
}

}  // namespace
