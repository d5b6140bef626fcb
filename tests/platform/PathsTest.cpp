#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/Paths.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(Paths, ResolvesExistingFoldersWithoutRegardToCase) {
  TestFolder folder;
  QDir().mkpath(folder.file(QStringLiteral("Sound")));
  folder.write(QStringLiteral("Sound/OK.wav"), "RIFF");

  EXPECT_EQ(Paths::programPath(QStringLiteral("sound/ok.wav")), folder.file(QStringLiteral("Sound/OK.wav")));
  EXPECT_EQ(Paths::programPath(QStringLiteral("\\SOUND\\ok.WAV")), folder.file(QStringLiteral("Sound/OK.wav")));
  // What does not exist keeps the spelling given.
  EXPECT_EQ(Paths::programPath(QStringLiteral("cache/ubb.mht")), folder.file(QStringLiteral("cache/ubb.mht")));
}

TEST(Paths, ExactSpellingWinsWhenBothExist) {
  TestFolder folder;
  QDir().mkpath(folder.file(QStringLiteral("cache")));
  QDir().mkpath(folder.file(QStringLiteral("Cache")));
  EXPECT_EQ(Paths::programPath(QStringLiteral("Cache")), folder.file(QStringLiteral("Cache")));
  EXPECT_EQ(Paths::programPath(QStringLiteral("cache")), folder.file(QStringLiteral("cache")));
}

TEST(Paths, WindowsFolderFollowsTheEnvironment) {
  const QByteArray saved = qgetenv("VELTRO_WINDIR");
  qputenv("VELTRO_WINDIR", "/srv/veltro-win");
  EXPECT_EQ(Paths::gsf(), QStringLiteral("/srv/veltro-win"));
  EXPECT_EQ(Paths::system32(), QStringLiteral("/srv/veltro-win/system32"));
  qunsetenv("VELTRO_WINDIR");
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(Paths::gsf(), QStringLiteral("/srv/data/VELTRO"));
  if (savedData.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", savedData);
  if (!saved.isEmpty()) qputenv("VELTRO_WINDIR", saved);
}

TEST(Paths, ProgramFolderCanBeChosen) {
  Paths::setProgramFolder(QStringLiteral("/srv/prog"));
  EXPECT_EQ(Paths::programFolder(), QStringLiteral("/srv/prog"));
  Paths::setProgramFolder(QString());
  EXPECT_FALSE(Paths::programFolder().isEmpty());
  EXPECT_NE(Paths::programFolder(), QStringLiteral("/srv/prog"));
}

}  // namespace
