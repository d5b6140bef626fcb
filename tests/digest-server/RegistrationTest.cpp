/*
 * Runs the digest server's self-registration against a scratch Windows folder and compares the
 * resulting registry file with a table of expected keys, then inspects the library file itself
 * with objcopy, nm and readelf. expectedKeys serves both halves: the registration tests fill it
 * with the real module path, the resource test with the placeholder %MODULE%. The registration
 * tests set up the folder first, load the library next and read the registry file afresh after the
 * calls they check. The helpers report through gtest, so a failed fatal check inside one ends that
 * helper but not the test that called it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/com/RegistryFile.h"
#include "tests/support/ComTestKit.h"
#include "tests/digest-server/DigestorTestKit.h"
#include "tests/support/TestFolder.h"

namespace {

using ComTestKit::WindirScope;

// The same GUID has to appear as the coclass uuid in the embedded type library, which the last
// test checks.
const std::string kClass = "CLSID\\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}";
// Versions such as 1.0 are subkeys of this key, so two versions of the library share it. That is
// why unregistering can remove it in one case and has to keep it in another.
const std::string kLibrary = "TypeLib\\{FDB5917B-A7C1-48BB-9BCA-EB20418BB011}";

// Every key the registration writes, with its values; the parents "CLSID" and "TypeLib" exist
// as any registry has them.
std::vector<std::pair<std::string, std::vector<Com::RegistryFile::Value>>> expectedKeys(const std::string& module,
                                                                                        const std::string& folder) {
  // Keys without values are listed as well, because the comparison covers the full set of paths.
  // The module path is stored twice, under InprocServer32 and under the type library's platform
  // key, while the folder goes into HELPDIR alone. The 409 is hexadecimal: 4 * 256 + 9 = 1033, the
  // lcid the type library declares.
  return {
      {"CLSID", {}},
      {kClass, {{"", "MD5I Class"}}},
      {kClass + "\\InprocServer32", {{"", module}, {"ThreadingModel", "Apartment"}}},
      {kClass + "\\ProgID", {{"", "Digestor.MD5I.1"}}},
      {kClass + "\\Programmable", {}},
      {kClass + "\\TypeLib", {{"", "{FDB5917B-A7C1-48BB-9BCA-EB20418BB011}"}}},
      {kClass + "\\VersionIndependentProgID", {{"", "Digestor.MD5I"}}},
      {"Digestor.MD5I", {{"", "MD5I Class"}}},
      {"Digestor.MD5I\\CLSID", {{"", "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"}}},
      {"Digestor.MD5I\\CurVer", {{"", "Digestor.MD5I.1"}}},
      {"Digestor.MD5I.1", {{"", "MD5I Class"}}},
      {"Digestor.MD5I.1\\CLSID", {{"", "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"}}},
      {"TypeLib", {}},
      {kLibrary, {}},
      {kLibrary + "\\1.0", {{"", "Digestor 1.0 Type Library"}}},
      {kLibrary + "\\1.0\\409", {}},
      {kLibrary + "\\1.0\\409\\linux", {{"", module}}},
      {kLibrary + "\\1.0\\FLAGS", {{"", "0"}}},
      {kLibrary + "\\1.0\\HELPDIR", {{"", folder}}},
  };
}

// Values must match in number and in order within each key, while the order of the keys themselves
// does not matter. The first loop finds wrong or missing values, and the path comparison at the
// end finds keys that nobody expected.
void expectExactly(const Com::RegistryFile& registry,
                   const std::vector<std::pair<std::string, std::vector<Com::RegistryFile::Value>>>& keys) {
  std::vector<std::string> paths;
  for (const auto& [path, values] : keys) {
    paths.push_back(path);
    const std::vector<Com::RegistryFile::Value> actual = registry.values(path);
    // Fatal, because the loop below indexes actual by the expected count and would run past its
    // end if fewer values came back.
    ASSERT_EQ(actual.size(), values.size()) << path;
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(actual[i].name, values[i].name) << path;
      EXPECT_EQ(actual[i].data, values[i].data) << path;
    }
  }
  std::vector<std::string> actualPaths = registry.keyPaths();
  // Sorting both lists takes the listing order out of the comparison. Duplicates are kept, so a
  // path listed twice on one side and once on the other still fails.
  std::sort(paths.begin(), paths.end());
  std::sort(actualPaths.begin(), actualPaths.end());
  EXPECT_EQ(actualPaths, paths);
}

// The members depend on each other in declaration order: windir is built from folder and module
// from windir, and the constructor body then copies the library to module. Reordering them would
// use a member before it is built. Destruction runs backwards, so the Windows scope ends before
// its folder does.
struct Installed {
  TestFolder folder;
  WindirScope windir{folder.file(QStringLiteral("windows"))};
  QString module = windir.folder() + QStringLiteral("/system32/Digestor.dll");
  // A fatal gtest assertion needs a return statement that a constructor cannot hold, so a failed
  // copy is recorded here and the test carries on.
  Installed() { EXPECT_TRUE(ComTestKit::copyFile(ComTestKit::programFile(QStringLiteral("Digestor.dll")), module)); }
  // The registry holds byte strings, so the path is encoded the way Qt encodes file names before
  // it is compared.
  std::string moduleBytes() const { return QFile::encodeName(module).toStdString(); }
  // Must stay the folder part of module, since HELPDIR is expected to name the folder the library
  // lies in.
  std::string folderBytes() const {
    return QFile::encodeName(windir.folder() + QStringLiteral("/system32")).toStdString();
  }
};

TEST(DigestServerRegistration, WritesExactlyTheClassProgIdAndTypeLibraryKeys) {
  // Declared before the library, so it is destroyed after it and the scratch folder outlives the
  // Library object.
  Installed in;
  const DigestorTestKit::Library library(in.module);
  ASSERT_TRUE(library.loaded());
  ASSERT_EQ(library.registerServer(), Com::S_OK);
  expectExactly(in.windir.registry(), expectedKeys(in.moduleBytes(), in.folderBytes()));
  // Registering again changes nothing.
  ASSERT_EQ(library.registerServer(), Com::S_OK);
  expectExactly(in.windir.registry(), expectedKeys(in.moduleBytes(), in.folderBytes()));
}

// Goes through two rounds. In the first, version 2.0 of the type library is present, so the shared
// library key has to survive. In the second, 2.0 is gone and the shared key has to go with 1.0.
TEST(DigestServerRegistration, UnregisteringRemovesItsKeysAndNothingElse) {
  Installed in;
  const std::string other = "CLSID\\{11111111-2222-3333-4444-555555555555}";
  const std::string otherLibrary = "TypeLib\\{66666666-7777-8888-9999-AAAAAAAAAAAA}";
  ASSERT_TRUE(
      Com::RegistryStore(QFile::encodeName(in.windir.classesFile()).toStdString()).update([&](Com::RegistryFile& r) {
        r.setValue(other + "\\InprocServer32", "", "/somewhere/else.so");
        r.setValue("Other.ProgID\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
        // The name begins with "Digestor.MD5I", so a removal that matched by prefix instead of by
        // whole key name would take it along.
        r.setValue("Digestor.MD5IX", "", "a neighbour by name");
        r.setValue(otherLibrary + "\\1.0", "", "Another Library");
        r.setValue(kLibrary + "\\2.0", "", "Digestor 2.0 Type Library");
        return true;
      }));
  // Taken after the foreign keys are in place and before the first registration, so it is the
  // state that unregistering has to restore.
  const Com::RegistryFile before = in.windir.registry();
  const DigestorTestKit::Library library(in.module);
  ASSERT_EQ(library.registerServer(), Com::S_OK);
  ASSERT_EQ(library.unregisterServer(), Com::S_OK);
  // The other version of the type library keeps its key, so the registry is as it was.
  EXPECT_EQ(in.windir.registry().serialize(), before.serialize());

  ASSERT_TRUE(
      Com::RegistryStore(QFile::encodeName(in.windir.classesFile()).toStdString()).update([&](Com::RegistryFile& r) {
        // Leaves the type library key without any version of its own, so the next registration
        // adds the single one below it.
        return r.deleteTree(kLibrary + "\\2.0");
      }));
  ASSERT_EQ(library.registerServer(), Com::S_OK);
  ASSERT_EQ(library.unregisterServer(), Com::S_OK);
  const Com::RegistryFile after = in.windir.registry();
  // The two parents are shared with other classes and libraries and stay, even though everything
  // of this server below them is removed.
  EXPECT_TRUE(after.hasKey("CLSID"));
  EXPECT_TRUE(after.hasKey("TypeLib"));
  EXPECT_FALSE(after.hasKey(kClass));
  EXPECT_FALSE(after.hasKey("Digestor.MD5I"));
  EXPECT_FALSE(after.hasKey("Digestor.MD5I.1"));
  EXPECT_FALSE(after.hasKey(kLibrary));
  EXPECT_EQ(after.value(other + "\\InprocServer32"), "/somewhere/else.so");
  EXPECT_TRUE(after.hasKey("Other.ProgID\\CLSID"));
  EXPECT_TRUE(after.hasKey("Digestor.MD5IX"));
  EXPECT_TRUE(after.hasKey(otherLibrary + "\\1.0"));
  // Unregistering what is not registered is no failure.
  EXPECT_EQ(library.unregisterServer(), Com::S_OK);
}

// Registers one copy, plants an extra subkey, then registers a second copy from another folder.
// The class key has to be rebuilt rather than merged, and both stored module paths have to follow
// the new copy.
TEST(DigestServerRegistration, ANewRegistrationReplacesTheWholeClassKey) {
  Installed in;
  const QString moved = in.windir.folder() + QStringLiteral("/elsewhere/Digestor.dll");
  ASSERT_TRUE(ComTestKit::copyFile(in.module, moved));
  {
    // The block ends the first Library object before the moved copy is loaded.
    const DigestorTestKit::Library library(in.module);
    ASSERT_EQ(library.registerServer(), Com::S_OK);
  }
  ASSERT_TRUE(
      Com::RegistryStore(QFile::encodeName(in.windir.classesFile()).toStdString()).update([&](Com::RegistryFile& r) {
        return r.setValue(kClass + "\\Stale", "", "left over");
      }));
  const DigestorTestKit::Library library(moved);
  ASSERT_EQ(library.registerServer(), Com::S_OK);
  const Com::RegistryFile registry = in.windir.registry();
  EXPECT_FALSE(registry.hasKey(kClass + "\\Stale"));
  EXPECT_EQ(registry.value(kClass + "\\InprocServer32"), QFile::encodeName(moved).toStdString());
  EXPECT_EQ(registry.value(kLibrary + "\\1.0\\409\\linux"), QFile::encodeName(moved).toStdString());
}

TEST(DigestServerRegistration, AnUnwritableRegistryIsReportedAsFailure) {
  TestFolder folder;
  const WindirScope windir(folder.file(QStringLiteral("windows")));
  // A folder at the file's path cannot be opened for writing by any user, root included, whereas
  // permission bits would not stop root.
  ASSERT_TRUE(QDir().mkpath(windir.classesFile()));  // a folder where the file belongs
  const DigestorTestKit::Library library;
  EXPECT_EQ(library.registerServer(), Com::SELFREG_E_CLASS);
  EXPECT_EQ(library.unregisterServer(), Com::SELFREG_E_CLASS);
}

// What the library file itself carries.
QByteArray section(const QString& library, const QString& name) {
  // Lets objcopy write the one named section as raw bytes into a scratch file, which is read back
  // before the folder goes out of scope.
  TestFolder folder;
  const QString out = folder.file(QStringLiteral("section.bin"));
  const ComTestKit::ProgramResult r = ComTestKit::run(
      QStringLiteral("objcopy"),
      {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("--only-section=") + name, library, out});
  // Not fatal, because gtest's fatal assertions work only in functions returning void. The caller
  // checks that the block is not empty before it uses it.
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  return folder.read(QStringLiteral("section.bin"));
}

// The body of resource (type, id) in the ".rsrc" block: type, id and body, zero-terminated.
QString resource(const QByteArray& block, const QString& type, int id) {
  // Each resource is three consecutive fields. The terminator after the last body makes split add
  // an empty field at the end: two resources give 6 fields plus that one, 7 in all, and the loop
  // visits i = 0 and 3 and stops at 6 because 8 < 7 is false. An empty type field also ends the
  // search, so padding is not read as a resource.
  const QList<QByteArray> fields = block.split('\0');
  for (qsizetype i = 0; i + 2 < fields.size() && !fields[i].isEmpty(); i += 3) {
    if (QString::fromLatin1(fields[i]) == type && fields[i + 1].toInt() == id) return QString::fromUtf8(fields[i + 2]);
  }
  // A resource that is not found comes back as a null string, which the callers' comparisons then
  // report as a mismatch.
  return QString();
}

TEST(DigestServerLibrary, ExportsTheFourEntryPointsAndNothingElse) {
  // -D reads the dynamic symbol table and --defined-only leaves out the symbols the library merely
  // imports.
  const ComTestKit::ProgramResult r =
      ComTestKit::run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                             ComTestKit::programFile(QStringLiteral("Digestor.dll"))});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QStringList names;
  // A line reads address, type letter, name, so the last field after a space is the symbol name.
  for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    names << line.section(QLatin1Char(' '), -1);
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                                QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer")}));
}

TEST(DigestServerLibrary, NeedsNoQt) {
  const ComTestKit::ProgramResult r = ComTestKit::run(
      QStringLiteral("readelf"), {QStringLiteral("-d"), ComTestKit::programFile(QStringLiteral("Digestor.dll"))});
  ASSERT_EQ(r.status, 0);
  // Shows that the output does list dependencies, so that finding no Qt below cannot come from
  // empty output.
  EXPECT_TRUE(r.out.contains(QStringLiteral("(NEEDED)")));
  // Searches the whole dynamic section without regard to case, so a run path containing "qt" would
  // fail it too.
  EXPECT_FALSE(r.out.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << r.out.toStdString();
}

TEST(DigestServerLibrary, CarriesItsVersionInformationStringRegistryScriptAndTypeLibrary) {
  const QByteArray block = section(ComTestKit::programFile(QStringLiteral("Digestor.dll")), QStringLiteral(".rsrc"));
  ASSERT_FALSE(block.isEmpty());
  const QString version = resource(block, QStringLiteral("VERSION"), 1);
  for (const char* line :
       {"FILEVERSION=1,0,0,1", "PRODUCTVERSION=1,0,0,1", "FileDescription=Digestor Module",
        "ProductName=Digestor Module", "InternalName=Digestor", "OriginalFilename=Digestor.DLL", "OLESelfRegister="}) {
    // The text is split so that each entry must match a whole line: "InternalName=Digestor" is not
    // satisfied by a longer name starting the same way.
    EXPECT_TRUE(version.split(QLatin1Char('\n')).contains(QString::fromLatin1(line))) << line;
  }
  EXPECT_EQ(resource(block, QStringLiteral("STRING"), 100), QStringLiteral("Digestor"));

  // The script is what registration writes, the library path aside.
  const Com::RegistryFile script =
      Com::RegistryFile::parse(resource(block, QStringLiteral("REGISTRY"), 102).toStdString());
  EXPECT_EQ(script.value(kClass + "\\InprocServer32"), "%MODULE%");
  // The script has no type library keys, so these are dropped from the table. rfind with position
  // 0 matches only at the start, which removes "TypeLib\..." but keeps the class's own
  // "...\TypeLib" subkey. The folder argument does not matter, since HELPDIR is dropped as well.
  auto keys = expectedKeys("%MODULE%", "");
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](const auto& k) { return k.first.rfind("TypeLib", 0) == 0; }),
             keys.end());
  expectExactly(script, keys);

  const QString typeLibrary = resource(block, QStringLiteral("TYPELIB"), 1);
  // Searches anywhere in the text. The patterns use \s* between the attributes, so line breaks and
  // indentation may change while the order of the attributes may not.
  const auto has = [&](const char* pattern) {
    return typeLibrary.contains(QRegularExpression(QString::fromLatin1(pattern)));
  };
  EXPECT_TRUE(has(R"(uuid\(FDB5917B-A7C1-48BB-9BCA-EB20418BB011\),\s*version\(1\.0\),\s*lcid\(1033\),\s*)"
                  R"(helpstring\("Digestor 1\.0 Type Library"\)\s*\]\s*library DIGESTORLib)"));
  EXPECT_TRUE(has(R"(uuid\(E82FBD2A-349A-47BB-9ADE-8E021BBE4E66\),\s*dual,\s*oleautomation,\s*)"
                  R"(helpstring\("IMD5I Interface"\))"));
  // The id declared here is the dispatch id that GetIDsOfNames and Invoke work with in the server
  // object tests.
  EXPECT_TRUE(has(R"(\[id\(1\), helpstring\("method GetFileMD5"\)\] HRESULT GetFileMD5\()"));
  EXPECT_TRUE(has(R"(uuid\(AE6E6277-CED1-4E63-BCFB-D96D44D3DD10\),\s*helpstring\("MD5I Class"\)\s*\]\s*coclass MD5I)"));
  EXPECT_TRUE(has(R"(\[default\] interface IMD5I;)"));
}

}  // namespace
