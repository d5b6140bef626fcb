/*
 * Runs the install command of veltroctl on a prepared folder and checks what it leaves behind:
 * exit status, messages, the stored count, installed files, shortcuts and their modes. The fixture
 * adds the two program files the command needs to the base folder, and its helpers seed and read
 * the count in the same settings file the command uses. Status 0 stands for a full install, 1 for
 * a refusal or a failed write, and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "client/install/Agreement.h"
#include "tests/install/InstallFixture.h"
#include "tests/support/Veltroctl.h"

namespace {

class VeltroctlInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    // The base part comes first because the copies below go into the folder it provides.
    InstallTest::SetUp();
    // The digest server and the registration tool come from the program folder.
    for (const char* name : {"Digestor.dll", "regsvr32"}) {
      const QString file = QString::fromLatin1(name);
      // QFile::copy does not overwrite, so a repeated SetUp() passes only if the folder is new.
      ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/") + file, folder->file(file)));
    }
  }

  QString settingsFile() const { return home() + QStringLiteral("/.config/VELTRO/settings.ini"); }

  // A null value writes nothing, which gives the state of a first start. Otherwise the QSettings
  // destructor writes the file out, so the count is on disk before the command runs.
  void storeCount(const char* value) const {
    if (!value) return;
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.setValue(QStringLiteral("Main/RunningCount"), QString::fromLatin1(value));
  }

  // The fallback text differs from "0", so a count that was never stored can be told from one that
  // was reset.
  QString storedCount() const {
    QSettings store(settingsFile(), QSettings::IniFormat);
    return store.value(QStringLiteral("Main/RunningCount"), QStringLiteral("(none)")).toString();
  }

  // The folder option goes before the subcommand and the test's own arguments after it. The input
  // holds the typed answers, one to a line; empty input means the end is reached at once.
  CtlResult install(const QStringList& args, const QByteArray& input) const {
    return runVeltroctl(QStringList{QStringLiteral("--folder"), folder->path(), QStringLiteral("install")} + args,
                        input, environment());
  }
};

TEST_F(VeltroctlInstallTest, AcceptanceCountsAndInstallsRefusalResets) {
  // Acceptance adds one to the stored count: "2" becomes "3", and "many" is read as 0 and becomes
  // "1". A refusal stores "0" whatever was there, so "4" and "5" both end as "0". An unclear
  // answer leads to another read, and " Y " shows that case and surrounding spaces do not matter.
  // Input that ends without a clear answer is a refusal.
  const struct {
    const char* name;
    QStringList args;
    QByteArray input;
    const char* before;  // stored count before, or none
    int status;
    QString after;
    bool installed;
  } cases[] = {
      {"--accept on a first start", {QStringLiteral("--accept")}, {}, nullptr, 0, QStringLiteral("1"), true},
      {"typed yes", {}, "yes\n", "2", 0, QStringLiteral("3"), true},
      {"typed Y after an unclear answer", {}, "maybe\n Y \n", "0", 0, QStringLiteral("1"), true},
      {"a count that is no number counts as 0", {QStringLiteral("--accept")}, {}, "many", 0, QStringLiteral("1"), true},
      {"typed no", {}, "no\n", "4", 1, QStringLiteral("0"), false},
      {"end of input", {}, {}, "5", 1, QStringLiteral("0"), false},
      {"end of input after an unclear answer", {}, "later\n", "1", 1, QStringLiteral("0"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder and home. The calls stay paired, since googletest ran SetUp()
    // before the body and runs TearDown() after it.
    TearDown();
    SetUp();
    storeCount(c.before);
    const CtlResult result = install(c.args, c.input);
    EXPECT_EQ(result.status, c.status) << result.err.toStdString();
    EXPECT_EQ(storedCount(), c.after);
    // The agreement is printed whatever the answer.
    EXPECT_TRUE(result.out.startsWith(Agreement::text())) << result.out.toStdString();
    // The check above compares with the program's own text and would pass if that were empty. This
    // fixed phrase pins part of the wording.
    EXPECT_TRUE(result.out.contains(QStringLiteral("严禁上传设有解压密码的压缩文件")));
    const QStringList files{QStringLiteral("MessionData.xml"), QStringLiteral("sound/ok.wav"),
                            QStringLiteral("sound/security.wav"), QStringLiteral("cache/ubb.mht")};
    // The same list serves both outcomes: every file must be there after acceptance and none after
    // a refusal.
    for (const QString& file : files)
      EXPECT_EQ(QFileInfo::exists(folder->file(file)), c.installed) << file.toStdString();
    EXPECT_EQ(QFileInfo::exists(desktopLink()), c.installed);
    EXPECT_EQ(QFileInfo::exists(programsLink()), c.installed);
    const QString digestServer = folder->file(QStringLiteral("windows/system32/Digestor.dll"));
    EXPECT_EQ(QFileInfo::exists(digestServer), c.installed);
    if (c.installed) {
      EXPECT_EQ(folder->read(QStringLiteral("windows/system32/Digestor.dll")),
                folder->read(QStringLiteral("Digestor.dll")));
      EXPECT_TRUE(result.out.contains(QStringLiteral("written: ") + folder->file(QStringLiteral("cache/ubb.mht"))));
    } else {
      EXPECT_TRUE(result.err.contains(QStringLiteral("agreement refused"))) << result.err.toStdString();
    }
  }
}

TEST_F(VeltroctlInstallTest, WhatCouldNotBeWrittenIsNamedAndFails) {
  // Without a digest server to copy, the files still install, but the command says what failed.
  ASSERT_TRUE(QFile::remove(folder->file(QStringLiteral("Digestor.dll"))));
  const CtlResult result = install({QStringLiteral("--accept")}, {});
  // A refusal gives the same status, so only the message tells the two apart.
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains(QStringLiteral("could not write ") +
                                  folder->file(QStringLiteral("windows/system32/Digestor.dll"))))
      << result.err.toStdString();
  // The acceptance is counted even though one file could not be written.
  EXPECT_EQ(storedCount(), QStringLiteral("1"));
  EXPECT_TRUE(QFileInfo::exists(folder->file(QStringLiteral("cache/ubb.mht"))));
}

TEST_F(VeltroctlInstallTest, UnderUmaskZeroEveryFolderAndFileItMakesHasItsOwnMode) {
  // With no mask, a file or folder created with the usual open modes would be writable by
  // everyone, so the modes below must come from the program. The mask belongs to the whole process
  // and is put back before the first assertion that can leave the test.
  const mode_t previous = ::umask(0);  // veltroctl inherits it
  const CtlResult result = install({QStringLiteral("--accept")}, {});
  ::umask(previous);
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  // The two shortcuts differ: the one on the desktop is executable, the one among the applications
  // is not. The settings file is readable by all, but its folders are open to the owner only.
  const struct {
    QString path;
    unsigned mode;
  } cases[] = {
      {folder->file(QStringLiteral("sound")), 0755},
      {folder->file(QStringLiteral("sound/ok.wav")), 0644},
      {folder->file(QStringLiteral("cache")), 0755},
      {folder->file(QStringLiteral("cache/ubb.mht")), 0644},
      {folder->file(QStringLiteral("MessionData.xml")), 0600},
      {home() + QStringLiteral("/.config"), 0700},
      {home() + QStringLiteral("/.config/VELTRO"), 0700},
      {settingsFile(), 0644},
      {home() + QStringLiteral("/Desktop"), 0755},
      {desktopLink(), 0755},
      {home() + QStringLiteral("/.local/share/applications"), 0755},
      {programsLink(), 0644},
  };
  for (const auto& c : cases) {
    struct ::stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &st), 0) << c.path.toStdString();
    // The mask 07777 takes in the set-user, set-group and sticky bits, so an unexpected one fails
    // too.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path.toStdString() << " " << std::oct << (st.st_mode & 07777);
  }
}

TEST_F(VeltroctlInstallTest, UnknownArgumentsAreAUsageError) {
  for (const QStringList& args : {QStringList{QStringLiteral("now")}, QStringList{QStringLiteral("--force")}}) {
    const CtlResult result = install(args, {});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("usage: veltroctl install [--accept]")));
    // Wrong arguments are refused before the count is touched, so no value is stored, not even
    // "0".
    EXPECT_EQ(storedCount(), QStringLiteral("(none)"));
  }
}

}  // namespace
