/*
 * Resolves program, data, configuration and desktop locations and compares them with paths built
 * by hand. The inputs are process-wide: the chosen program folder, environment variables, the
 * current folder and what exists on disk. A test that changes them has to put them back, or later
 * tests in the same process would see them; ScopedEnvironment does this for variables. Reading and
 * writing are kept apart: programPath stays with the program folder, while dataFolder and dataPath
 * move to a per-user folder when the program folder must not be written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "platform/Paths.h"
#include "tests/support/TestFolder.h"

namespace {

TEST(Paths, ResolvesExistingFoldersWithoutRegardToCase) {
  TestFolder folder;
  QDir().mkpath(folder.file(QStringLiteral("Sound")));
  folder.write(QStringLiteral("Sound/OK.wav"), "RIFF");

  // Folder and file names are matched one by one, so "sound" finds "Sound" and "ok.wav" finds
  // "OK.wav". The expected paths lie in the test folder although this test chooses no program
  // folder itself.
  EXPECT_EQ(Paths::programPath(QStringLiteral("sound/ok.wav")), folder.file(QStringLiteral("Sound/OK.wav")));
  // Backslashes count as separators, and a leading one does not make the path absolute: it still
  // resolves inside the program folder.
  EXPECT_EQ(Paths::programPath(QStringLiteral("\\SOUND\\ok.WAV")), folder.file(QStringLiteral("Sound/OK.wav")));
  // What does not exist keeps the spelling given.
  EXPECT_EQ(Paths::programPath(QStringLiteral("cache/ubb.mht")), folder.file(QStringLiteral("cache/ubb.mht")));
}

TEST(Paths, ExactSpellingWinsWhenBothExist) {
  TestFolder folder;
  // Both folders can exist only on a file system that distinguishes case. A search that ignored
  // case from the start could return either one for both names.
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
  // With the explicit folder gone, the location falls back to the VELTRO folder below the data
  // home, here /srv/data/VELTRO.
  qunsetenv("VELTRO_WINDIR");
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(Paths::gsf(), QStringLiteral("/srv/data/VELTRO"));
  if (savedData.isEmpty()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", savedData);
  if (!saved.isEmpty()) qputenv("VELTRO_WINDIR", saved);
}

TEST(Paths, ProgramFolderCanBeChosen) {
  Paths::setProgramFolder(QStringLiteral("/srv/prog"));
  EXPECT_EQ(Paths::programFolder(), QStringLiteral("/srv/prog"));
  // An empty string withdraws the choice, after which a default that is neither empty nor the
  // earlier folder applies.
  Paths::setProgramFolder(QString());
  EXPECT_FALSE(Paths::programFolder().isEmpty());
  EXPECT_NE(Paths::programFolder(), QStringLiteral("/srv/prog"));
}

// Sets environment variables for one test and puts back what was there.
class ScopedEnvironment {
 public:
  void set(const char* name, const QByteArray& value) {
    // Only the first change of a name records the old value, so a loop that sets the same variable
    // repeatedly still restores what was there before the test. A null array marks a variable that
    // did not exist, as opposed to one that was empty.
    if (!saved_.contains(name)) saved_.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    qputenv(name, value);
  }
  // Going through set() records the old value before the variable is removed.
  void unset(const char* name) {
    set(name, {});
    qunsetenv(name);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
      if (it.value().isNull()) qunsetenv(it.key().constData());
      else qputenv(it.key().constData(), it.value());
    }
  }

 private:
  // The keys are byte arrays, which copy the name, so a caller's pointer need not outlive the
  // call.
  QMap<QByteArray, QByteArray> saved_;
};

// Four states of the program folder are tried in turn: not yet made, present and writable, marked
// as packaged, and write-protected. The first two keep data in the program folder; the last two
// send it to the per-user folder. Each state is undone before the next, so that only one cause is
// at work.
TEST(Paths, TheClientWritesIntoItsProgramFolderOnlyWhenThatIsTheUsersOwn) {
  TestFolder folder;
  ScopedEnvironment env;
  env.set("XDG_DATA_HOME", folder.file(QStringLiteral("data")).toUtf8());
  const QString perUser = folder.file(QStringLiteral("data/VELTRO/program"));
  const QString program = folder.file(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkpath(program));
  Paths::setProgramFolder(program);

  // A folder still to be made, in a place of one's own.
  Paths::setProgramFolder(folder.file(QStringLiteral("new/program")));
  // Neither "new" nor "new/program" exists, so the answer can't come from the folder's own
  // permissions.
  EXPECT_TRUE(Paths::programFolderWritable());
  EXPECT_EQ(Paths::dataFolder(), folder.file(QStringLiteral("new/program")));
  Paths::setProgramFolder(program);

  // A folder of one's own, as unpacked from the tarball.
  EXPECT_TRUE(Paths::programFolderWritable());
  EXPECT_EQ(Paths::dataFolder(), program);
  EXPECT_EQ(Paths::dataPath(QStringLiteral("Log")), program + QStringLiteral("/Log"));
  // As long as the program folder serves, merely asking for data paths must not create the
  // per-user folder.
  EXPECT_FALSE(QFileInfo::exists(perUser));

  // A folder a package installed: even a user who could write it (root) leaves it alone.
  QFile marker(program + QLatin1Char('/') + Paths::kPackageMarker);
  // The marker stays empty: its presence alone decides, even though the folder itself can still be
  // written.
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  EXPECT_FALSE(Paths::programFolderWritable());
  EXPECT_EQ(Paths::dataFolder(), perUser);
  EXPECT_EQ(Paths::dataPath(QStringLiteral("cache/ubb.mht")), perUser + QStringLiteral("/cache/ubb.mht"));
  struct stat made {};
  // Nothing in the test makes this folder; it exists because dataFolder() or dataPath() created
  // it. The mask keeps the nine permission bits, and 0700 means that nobody but the owner gets in.
  ASSERT_EQ(::stat(QFile::encodeName(perUser).constData(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  // The deliverables are still read from the install folder.
  EXPECT_EQ(Paths::programPath(QStringLiteral("update.bin")), program + QStringLiteral("/update.bin"));
  marker.remove();

  // A folder this user may not write (the mode counts for anyone but root).
  if (::geteuid() != 0) {
    // Mode 0555 allows reading and entering but not creating files. Root is exempt from such mode
    // bits, so the check would fail for root and is skipped.
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0555), 0);
    EXPECT_FALSE(Paths::programFolderWritable());
    EXPECT_EQ(Paths::dataFolder(), perUser);
    ::chmod(QFile::encodeName(program).constData(), 0755);
  }
  // The program folder outlives this test, so it must not keep pointing at the subfolder used
  // here.
  Paths::setProgramFolder(folder.path());
}

TEST(Paths, RelativeXdgBasesAreIgnored) {
  ScopedEnvironment env;
  env.set("HOME", "/srv/someone");
  // An absolute base is taken as it is. A relative or empty one counts as not set, which leaves
  // the defaults below HOME: .local/share for data and .config for configuration.
  const struct {
    const char* value;
    QString data;
    QString config;
  } cases[] = {
      {"/srv/absolute", QStringLiteral("/srv/absolute"), QStringLiteral("/srv/absolute")},
      {"relative/base", QStringLiteral("/srv/someone/.local/share"), QStringLiteral("/srv/someone/.config")},
      {"./here", QStringLiteral("/srv/someone/.local/share"), QStringLiteral("/srv/someone/.config")},
      {"", QStringLiteral("/srv/someone/.local/share"), QStringLiteral("/srv/someone/.config")},
  };
  // This variable would otherwise decide gsf() and hide the effect of the data home.
  env.unset("VELTRO_WINDIR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    env.set("XDG_DATA_HOME", c.value);
    env.set("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(Paths::dataHome(), c.data);
    EXPECT_EQ(Paths::configHome(), c.config);
    EXPECT_EQ(Paths::gsf(), c.data + QStringLiteral("/VELTRO"));
    EXPECT_EQ(Paths::configFolder(), c.config + QStringLiteral("/VELTRO"));
  }
}

TEST(Paths, TheDesktopFolderComesFromTheUserDirsOfAnAbsoluteConfigHome) {
  TestFolder folder;
  ScopedEnvironment env;
  env.set("HOME", "/srv/someone");
  env.set("XDG_CONFIG_HOME", folder.path().toUtf8());
  // Only a quoted value counts, and it must be absolute once a leading $HOME is replaced:
  // "$HOME/Music" style entries resolve below /srv/someone. The relative and the unquoted entry
  // are treated like a missing file and give the Desktop folder in HOME.
  const struct {
    const char* file;  // user-dirs.dirs, or nullptr for none
    QString desktop;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/\xe6\xa1\x8c\xe9\x9d\xa2\"\n", QStringLiteral("/srv/someone/桌面")},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\n", QStringLiteral("/srv/desk")},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", QStringLiteral("/srv/someone")},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", QStringLiteral("/srv/someone/Desktop")},
      {"XDG_DESKTOP_DIR=$HOME/unquoted\n", QStringLiteral("/srv/someone/Desktop")},
      {nullptr, QStringLiteral("/srv/someone/Desktop")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    // Removing the previous case's file first is what makes the last case run without any.
    QFile::remove(folder.file(QStringLiteral("user-dirs.dirs")));
    if (c.file) folder.write(QStringLiteral("user-dirs.dirs"), c.file);
    EXPECT_EQ(Paths::desktopFolder(), c.desktop);
  }
  // A relative config home is ignored: its user-dirs.dirs is not read from the current folder.
  folder.write(QStringLiteral("rel/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"/srv/wrong\"\n");
  const QString before = QDir::currentPath();
  // From this folder the relative base "rel" does lead to a real file, so reading it by mistake
  // would show up as /srv/wrong.
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  env.set("XDG_CONFIG_HOME", "rel");
  EXPECT_EQ(Paths::desktopFolder(), QStringLiteral("/srv/someone/Desktop"));
  QDir::setCurrent(before);
}

}  // namespace
