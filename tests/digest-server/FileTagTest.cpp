/*
 * Installs the digest server into a Windows folder private to each test and compares what
 * SubM::GetFileTag returns with tags the tests work out themselves. A Staged object comes first in
 * each test, because installing, registering and creating objects all depend on the folders it
 * sets up. The tests then take the server through its life: copied and registered, loaded for a
 * tag, unloaded again, unregistered or deleted. A failure at any of these stages shows up as an
 * empty tag.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/digest/DigestServerInstall.h"
#include "client/digest/FileTag.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"
#include "platform/com/Runtime.h"
#include "tests/support/ComTestKit.h"
#include "tests/digest-server/DigestorTestKit.h"
#include "tests/support/TestFolder.h"

namespace {

using ComTestKit::WindirScope;
using DigestorTestKit::expectedTag;
using DigestorTestKit::noise;

// A program folder holding the freshly built server and regsvr32, and a Windows folder of its own.
struct Staged {
  // Must stay declared before windir, whose folder lies inside this one: it is then built first
  // and destroyed last.
  TestFolder program;
  WindirScope windir{program.file(QStringLiteral("windows"))};
  Staged() {
    for (const char* name : {"Digestor.dll", "regsvr32"}) {
      const QString file = QString::fromLatin1(name);
      EXPECT_TRUE(ComTestKit::copyFile(ComTestKit::programFile(file), program.file(file)));
      // The copied regsvr32 has to be executable, since unregister() runs it.
      QFile::setPermissions(program.file(file), QFile::permissions(ComTestKit::programFile(file)));
    }
  }
  bool unregister() const {
    return ComTestKit::run(program.file(QStringLiteral("regsvr32")),
                           {QStringLiteral("/s"), QStringLiteral("/u"), DigestServerInstall::installedPath()})
               .status == 0;
  }
};

TEST(DigestServerInstall, CopiesTheServerIntoSystem32AndRegistersItThere) {
  const Staged s;
  ASSERT_TRUE(DigestServerInstall::install());
  const QString installed = DigestServerInstall::installedPath();
  EXPECT_EQ(installed, s.windir.folder() + QStringLiteral("/system32/Digestor.dll"));
  // The Windows folder is a subfolder of the program folder, so s.program can read both copies.
  EXPECT_EQ(s.program.read(QStringLiteral("windows/system32/Digestor.dll")),
            s.program.read(QStringLiteral("Digestor.dll")));
  EXPECT_EQ(s.windir.registry().value("CLSID\\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\\InprocServer32"),
            QFile::encodeName(installed).toStdString());
  // A second install over the first works too.
  EXPECT_TRUE(DigestServerInstall::install());
}

TEST(DigestServerInstall, FailsWithoutTheServerInTheProgramFolder) {
  const Staged s;
  QFile::remove(s.program.file(QStringLiteral("Digestor.dll")));
  EXPECT_FALSE(DigestServerInstall::install());
  // A failed install must not leave a registration that points to a library that was never copied.
  EXPECT_FALSE(s.windir.registry().hasKey("CLSID\\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"));
}

TEST(DigestServerInstall, TheFirstRunInstallDoesNotWaitForTheRegistration) {
  const Staged s;
  // True here does not mean the server is usable yet, hence the polling below.
  ASSERT_TRUE(DigestServerInstall::install(DigestServerInstall::Wait::No));
  // The registration finishes on its own; wait for it, bounded.
  for (int step = 0; step < 30000 && SubM::GetFileTag(s.program.file(QStringLiteral("regsvr32"))).isEmpty(); ++step) {
    EventWait::step();
  }
  EXPECT_EQ(SubM::GetFileTag(s.program.file(QStringLiteral("regsvr32"))),
            expectedTag(s.program.read(QStringLiteral("regsvr32"))));
}

TEST(GetFileTag, GivesTheTagOfTheRegisteredServerAndReleasesIt) {
  const Staged s;
  ASSERT_TRUE(DigestServerInstall::install());
  // 2168 is the largest size digested whole and 2169 the smallest that is sampled, with its middle
  // piece at 2048 + 1 / 2 = 2048 in whole numbers.
  for (const qsizetype size : {0, 1, 2168, 2169, 100000}) {
    SCOPED_TRACE(size);
    const QByteArray content = noise(size, quint32(size) + 17);
    s.program.write(QStringLiteral("file.bin"), content);
    const QString tag = SubM::GetFileTag(s.program.file(QStringLiteral("file.bin")));
    EXPECT_EQ(tag, expectedTag(content));
    EXPECT_EQ(tag.size(), 32);
  }
  // Holds only if GetFileTag has released its object and had the unused library freed before
  // returning.
  EXPECT_FALSE(ComTestKit::isLoaded(DigestServerInstall::installedPath()));
}

TEST(GetFileTag, ChinesePathsAreTagged) {
  const Staged s;
  ASSERT_TRUE(DigestServerInstall::install());
  const QByteArray content = noise(7000, 936);
  s.program.write(QStringLiteral("资料/网络存储 测试.rar"), content);
  EXPECT_EQ(SubM::GetFileTag(s.program.file(QStringLiteral("资料/网络存储 测试.rar"))), expectedTag(content));
}

TEST(GetFileTag, IsEmptyOnEveryFailure) {
  const Staged s;
  ASSERT_TRUE(DigestServerInstall::install());
  // The emoji takes two UTF-16 units, hence two question marks. With this file present, a path
  // converted with losses would find it and return a tag instead of failing.
  s.program.write(QStringLiteral("a??.bin"), "a file whose name holds question marks");
  ASSERT_FALSE(SubM::GetFileTag(s.program.file(QStringLiteral("a??.bin"))).isEmpty());
  for (const QString& path : {s.program.file(QStringLiteral("missing.bin")), s.program.path(), QString(),
                              // code page 936 has no emoji: it would reach the server as "a??.bin"
                              s.program.file(QStringLiteral("a\U0001F600.bin"))}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(SubM::GetFileTag(path), QString());
  }
}

TEST(GetFileTag, RegisterCreateUnregisterThenCreationFails) {
  const Staged s;
  s.program.write(QStringLiteral("file.bin"), "registered or not");
  const QString file = s.program.file(QStringLiteral("file.bin"));
  EXPECT_EQ(SubM::GetFileTag(file), QString());  // nothing registered yet

  ASSERT_TRUE(DigestServerInstall::install());
  EXPECT_EQ(SubM::GetFileTag(file), expectedTag("registered or not"));

  ASSERT_TRUE(s.unregister());
  EXPECT_EQ(SubM::GetFileTag(file), QString());
  void* object = nullptr;
  // An empty tag does not tell why it is empty; creating the object directly shows that the class
  // is no longer registered.
  EXPECT_EQ(Com::Runtime::createInstance(Com::RegistryStore::standard(), Digestor::CLSID_MD5I, nullptr,
                                         Digestor::IID_IMD5I, &object),
            Com::REGDB_E_CLASSNOTREG);

  // Registered, but its library gone: no tag either.
  ASSERT_TRUE(DigestServerInstall::install());
  // The registry entry stays behind, so this time the class is found but its library cannot be
  // loaded.
  ASSERT_TRUE(QFile::remove(DigestServerInstall::installedPath()));
  EXPECT_EQ(SubM::GetFileTag(file), QString());
}

TEST(GetFileTag, TheServerStaysLoadedWhileAnObjectLivesAndGoesAfterRelease) {
  const Staged s;
  ASSERT_TRUE(DigestServerInstall::install());
  void* object = nullptr;
  ASSERT_EQ(Com::Runtime::createInstance(Com::RegistryStore::standard(), Digestor::CLSID_MD5I, nullptr,
                                         Digestor::IID_IMD5I, &object),
            Com::S_OK);
  // Takes over the reference from createInstance, so that reset() below gives up the last one.
  Com::Owned<IMD5I> held(static_cast<IMD5I*>(object));
  s.program.write(QStringLiteral("file.bin"), "x");
  EXPECT_EQ(SubM::GetFileTag(s.program.file(QStringLiteral("file.bin"))), expectedTag("x"));
  EXPECT_TRUE(ComTestKit::isLoaded(DigestServerInstall::installedPath()));  // freeing skipped it
  // The result counts the libraries still loaded, not those freed: 1 while held lives, 0 once it
  // is released.
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 1);
  // Releasing comes before freeing, as a library with a living object is kept.
  held.reset();
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 0);
  EXPECT_FALSE(ComTestKit::isLoaded(DigestServerInstall::installedPath()));
}

}  // namespace
