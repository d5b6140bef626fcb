/*
 * Exercises the in-memory registry and its REGEDIT4 text form. parse() builds a tree of keys and
 * values, the setters, merge() and deleteTree() change it, and serialize() writes text that parses
 * back to an equal object. Keys and value names match without regard to case throughout, and the
 * spelling used first is the one kept. An empty value name means a key's default value.
 */
#include <gtest/gtest.h>

#include "platform/com/RegistryFile.h"

namespace {

using Com::RegistryFile;

TEST(RegistryFile, ReadsKeysDefaultAndNamedValuesAndSkipsWhatItCannotRead) {
  // A value line that can't be read is dropped alone. A bad header also takes the values after it,
  // up to the next good header: otherwise "lost with its key" would land in the Empty key before
  // it.
  const RegistryFile file = RegistryFile::parse(
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "@=\"outside any key\"\r\n"
      "[CLSID\\{X}]\r\n"
      "@=\"The Class\"\r\n"
      "\"Name\" = \"named\"\r\n"
      "  \"Escaped\"=\"a\\\\b \\\"q\\\" \\n\\r end\"  \r\n"
      "garbage line\r\n"
      "\"Unterminated\"=\"oops\r\n"
      "\"Trailing\"=\"x\" junk\r\n"
      "\"Hex\"=hex:01,02\r\n"
      "[CLSID\\{X}\\Empty]\r\n"
      "[Bad\\\\Path]\r\n"
      "@=\"lost with its key\"\r\n"
      "[Unclosed\r\n"
      "@=\"lost too\"\r\n"
      "[Chinese\\中文]\n"
      "@=\"路径/文件.dll\"\n");
  EXPECT_EQ(file.value("CLSID\\{X}"), "The Class");
  EXPECT_EQ(file.value("CLSID\\{X}", "Name"), "named");
  // The file's escapes are undone here: a doubled backslash becomes one, an escaped quote a plain
  // quote, and \n and \r real control characters.
  EXPECT_EQ(file.value("CLSID\\{X}", "Escaped"), "a\\b \"q\" \n\r end");
  EXPECT_FALSE(file.value("CLSID\\{X}", "Unterminated"));
  EXPECT_FALSE(file.value("CLSID\\{X}", "Trailing"));
  EXPECT_FALSE(file.value("CLSID\\{X}", "Hex"));
  // The three are the default value, Name and Escaped.
  EXPECT_EQ(file.values("CLSID\\{X}").size(), 3u);
  EXPECT_TRUE(file.hasKey("CLSID\\{X}\\Empty"));
  EXPECT_TRUE(file.values("CLSID\\{X}\\Empty").empty());
  EXPECT_FALSE(file.value("CLSID\\{X}\\Empty").has_value());
  EXPECT_EQ(file.value("Chinese\\中文"), "路径/文件.dll");
  // Parents appear even without a header of their own, as CLSID and Chinese do. The order ignores
  // case: by plain bytes "CLSID" would come before "Chinese", since "L" sorts below "h".
  EXPECT_EQ(file.keyPaths(),
            (std::vector<std::string>{"Chinese", "Chinese\\中文", "CLSID", "CLSID\\{X}", "CLSID\\{X}\\Empty"}));
}

TEST(RegistryFile, WritesWhatItReadsBack) {
  RegistryFile file;
  ASSERT_TRUE(file.setValue("A\\B", "", "default"));
  // The format works line by line, so real line breaks have to be escaped, while a backslash
  // followed by the letter n must stay two characters after the round trip.
  ASSERT_TRUE(file.setValue("A\\B", "Quote\"And\\Slash", "line\nbreak\rreturn \"quoted\" \\ \\n literal"));
  ASSERT_TRUE(file.setValue("A\\B", "Empty", ""));
  // In the text a bare @ stands for the default value, so a value really named @ must be written
  // in quotes to stay distinct.
  ASSERT_TRUE(file.setValue("A\\B", "@", "a value named @"));
  // A key without values has to survive too, so it needs its own header in the text.
  ASSERT_TRUE(file.createKey("A\\C\\Deep"));
  ASSERT_TRUE(file.setValue("Z", "", "/路径 with spaces/Digestor.dll"));
  const std::string text = file.serialize();
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  const RegistryFile again = RegistryFile::parse(text);
  EXPECT_EQ(again, file);
  EXPECT_EQ(again.serialize(), text);
  EXPECT_EQ(again.value("A\\B", "Quote\"And\\Slash"), "line\nbreak\rreturn \"quoted\" \\ \\n literal");
  EXPECT_EQ(again.value("A\\B", "Empty"), "");
  EXPECT_EQ(again.value("A\\B", "@"), "a value named @");
  EXPECT_EQ(again.value("A\\B"), "default");
  EXPECT_TRUE(again.hasKey("A\\C\\Deep"));
}

TEST(RegistryFile, MatchesKeysAndNamesWithoutRegardToCaseAndKeepsTheFirstSpelling) {
  RegistryFile file;
  file.setValue("CLSID\\{ab}\\InprocServer32", "ThreadingModel", "Apartment");
  // This reaches the value set just before: the data changes to "Both", but the name stays
  // ThreadingModel. The third call adds the default value, which makes two values in all.
  file.setValue("clsid\\{AB}\\inprocserver32", "THREADINGMODEL", "Both");
  file.setValue("Clsid\\{Ab}\\InProcServer32", "", "/lib.so");
  EXPECT_EQ(file.value("CLSID\\{AB}\\INPROCSERVER32", "threadingmodel"), "Both");
  EXPECT_EQ(file.values("CLSID\\{ab}\\InprocServer32").size(), 2u);
  EXPECT_EQ(file.values("CLSID\\{ab}\\InprocServer32").front().name, "ThreadingModel");
  EXPECT_EQ(file.keyPaths(), (std::vector<std::string>{"CLSID", "CLSID\\{ab}", "CLSID\\{ab}\\InprocServer32"}));
}

TEST(RegistryFile, RefusesInvalidKeyPaths) {
  // Empty components would make paths ambiguous, and brackets or control characters would break
  // the header line that holds the path.
  for (const char* path : {"", "\\A", "A\\", "A\\\\B", "A[B", "A]B", "A\tB", "A\nB", "A\rB", "A\x7f"}) {
    SCOPED_TRACE(path);
    RegistryFile file;
    EXPECT_FALSE(RegistryFile::validKeyPath(path));
    EXPECT_FALSE(file.createKey(path));
    EXPECT_FALSE(file.setValue(path, "", "x"));
    // A refused path must leave nothing behind, not even the valid parent "A" of "A\\\\B".
    EXPECT_TRUE(file.keyPaths().empty());
  }
  EXPECT_TRUE(RegistryFile::validKeyPath("CLSID\\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\\InprocServer32"));
  EXPECT_TRUE(RegistryFile::validKeyPath("Digestor.MD5I.1"));
}

TEST(RegistryFile, DeletesATreeButNotKeysThatOnlyShareItsPrefix) {
  RegistryFile file;
  file.setValue("Digestor.MD5I", "", "a");
  file.setValue("Digestor.MD5I\\CurVer", "", "b");
  file.setValue("Digestor.MD5I.1", "", "c");
  file.setValue("Digestor.MD5I.1\\CLSID", "", "d");
  file.setValue("Digestor.MD5IX\\Sub", "", "e");
  file.setValue("Digestor.MD", "", "f");
  // The match ends at a whole component: the key and its CurVer subkey go, while "Digestor.MD5I.1"
  // and "Digestor.MD5IX" stay. A second attempt finds nothing and returns false.
  EXPECT_TRUE(file.deleteTree("digestor.md5i"));
  EXPECT_FALSE(file.deleteTree("Digestor.MD5I"));
  EXPECT_EQ(file.keyPaths(), (std::vector<std::string>{"Digestor.MD", "Digestor.MD5I.1", "Digestor.MD5I.1\\CLSID",
                                                       "Digestor.MD5IX", "Digestor.MD5IX\\Sub"}));
  EXPECT_FALSE(file.deleteTree("Nothing"));
}

TEST(RegistryFile, ListsDirectSubkeysOnly) {
  RegistryFile file;
  // Creating a deep key also creates its parents, so {A} is listed below although only its subkey
  // was named.
  file.createKey("CLSID\\{A}\\InprocServer32");
  file.createKey("CLSID\\{B}");
  file.createKey("CLSIDX\\{C}");
  EXPECT_EQ(file.subkeys("CLSID"), (std::vector<std::string>{"{A}", "{B}"}));
  EXPECT_EQ(file.subkeys("clsid\\{a}"), (std::vector<std::string>{"InprocServer32"}));
  EXPECT_TRUE(file.subkeys("CLSID\\{B}").empty());
  EXPECT_TRUE(file.subkeys("Missing").empty());
}

TEST(RegistryFile, MergeAddsKeysAndOverwritesValuesOfTheSameName) {
  RegistryFile base = RegistryFile::parse("[A]\n@=\"old\"\n\"Keep\"=\"k\"\n[B]\n@=\"b\"\n");
  // The lower-case header [a] must update the existing key A instead of adding a second one.
  const RegistryFile update = RegistryFile::parse("[a]\n@=\"new\"\n[C\\D]\n\"N\"=\"v\"\n");
  base.merge(update);
  EXPECT_EQ(base.value("A"), "new");
  EXPECT_EQ(base.value("A", "Keep"), "k");
  EXPECT_EQ(base.value("B"), "b");
  EXPECT_EQ(base.value("C\\D", "N"), "v");
  EXPECT_TRUE(base.hasKey("C"));
}

}  // namespace
