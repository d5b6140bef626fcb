#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "tests/support/TestFolder.h"
#include "tests/support/Veltroctl.h"

// veltroctl is a launcher that runs version and split itself and loads veltroctl-commands.so
// from its own folder for every other command.
namespace {

const QString kModule = QStringLiteral("veltroctl-commands.so");

QString built(const QString& name) { return QStringLiteral(VELTRO_PROGRAM_DIR "/") + name; }

CtlResult runIn(const QString& program, const QStringList& args, const QString& workingDir = {},
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(program, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The words of `readelf ARGS FILE` output lines that match pattern, capture 1 each.
QStringList readelf(const QStringList& args, const QString& file, const QString& pattern) {
  QProcess p;
  p.start(QStringLiteral("readelf"), args + QStringList{file});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QStringList found;
  const QRegularExpression re(pattern);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = re.match(line);
    if (m.hasMatch()) found << m.captured(1);
  }
  return found;
}

// A program folder holding the launcher and, as each case asks, something in the module's place.
class LauncherTest : public ::testing::Test {
 protected:
  void stage(const QString& moduleSource) {
    ASSERT_TRUE(QFile::copy(built(QStringLiteral("veltroctl")), launcher));
    if (!moduleSource.isEmpty()) { ASSERT_TRUE(QFile::copy(moduleSource, folder.file(kModule))); }
  }

  TestFolder folder;
  const QString launcher = folder.file(QStringLiteral("veltroctl"));
};

TEST_F(LauncherTest, WithoutAWorkingModuleACommandOfTheModuleFailsNamingIt) {
  TestFolder other;
  other.write(QStringLiteral("not-elf.so"), QByteArray("this is not a library\n").repeated(100));
  struct Case {
    const char* what;
    QString module;      // copied into the module's place; "" for none
    const char* reason;  // part of what the loader says
  };
  const Case cases[] = {
      {"missing", QString(), "No such file"},
      {"not a library", other.file(QStringLiteral("not-elf.so")), "invalid ELF header"},
      {"no entry point", built(QStringLiteral("Digestor.dll")), "veltroctl_main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(launcher);
    QFile::remove(folder.file(kModule));
    stage(c.module);
    // Neither the current folder nor the library path is searched, though both hold the real module.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(VELTRO_PROGRAM_DIR));
    for (const QStringList& args :
         {QStringList{QStringLiteral("md5"), QStringLiteral("abc")}, QStringList{QStringLiteral("help")},
          QStringList{QStringLiteral("--folder"), folder.path(), QStringLiteral("list")}}) {
      SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
      const CtlResult r = runIn(launcher, args, QStringLiteral(VELTRO_PROGRAM_DIR), env);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
      EXPECT_TRUE(r.err.startsWith(QStringLiteral("veltroctl: cannot load the commands module ") +
                                   folder.file(kModule) + QStringLiteral(": ")))
          << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
    }
  }
}

TEST_F(LauncherTest, LightCommandsRunWithoutTheModule) {
  stage({});
  struct Case {
    QStringList args;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {{"version"}, 0, "2.0.107\n"},
      {{"--folder", folder.path(), "version"}, 0, "2.0.107\n"},
      {{"--folder=" + folder.path(), "split", "七里香-后来", "--type", "1"}, 0, "|七里香|后来\n"},
      {{"split", "做题精灵.exe", "--type=3"}, 0, "|做题精灵\n"},
      {{"version", "now"}, 2, ""},
      {{"split", "七里香", "--type", "4"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const CtlResult r = runIn(launcher, c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), c.out);
    EXPECT_FALSE(r.err.contains(kModule)) << r.err.toStdString();
    if (c.status == 2) { EXPECT_TRUE(r.err.contains(QStringLiteral("usage: veltroctl "))) << r.err.toStdString(); }
  }
}

// Started through a link, the launcher takes the module beside the file the link names.
TEST_F(LauncherTest, TheModuleIsTakenBesideTheRealExecutable) {
  ASSERT_TRUE(QFile::link(built(QStringLiteral("veltroctl")), launcher));
  const CtlResult r =
      runIn(launcher, {QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--bits"), QStringLiteral("32")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("900150983CD24FB0D6963F7D28E17F72\n"));
}

TEST(Launcher, HelpListsTheCommandsOfBothParts) {
  const CtlResult r = runVeltroctl({QStringLiteral("help")});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"\n  version ", "\n  split ", "\n  md5 ", "\n  list ", "\n  remove "}) {
    EXPECT_TRUE(r.out.contains(QLatin1String(command))) << command << r.out.toStdString();
  }
}

// The launcher links none of the core's libraries, and the module shows nothing but its entry
// point, so no copy of a static object is shared between the two.
TEST(Launcher, LinksNoCoreLibraryAndTheModuleExportsOnlyItsEntry) {
  const QStringList needed =
      readelf({QStringLiteral("-d")}, built(QStringLiteral("veltroctl")), QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
  EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Core.so.6"))) << needed.join(' ').toStdString();
  for (const QString& lib : needed) {
    EXPECT_FALSE(lib.contains(QLatin1String("Network")) || lib.contains(QLatin1String("xml2")) ||
                 lib.contains(QLatin1String("sodium")))
        << lib.toStdString();
  }
  // Defined global or weak symbols of the dynamic table: "Num: Value Size Type Bind Vis Ndx Name".
  const QStringList exported =
      readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W")}, built(kModule),
              QStringLiteral("^\\s*\\d+:\\s+\\S+\\s+\\d+\\s+\\S+\\s+(?:GLOBAL|WEAK)\\s+\\S+\\s+\\d+\\s+(\\S+)"));
  EXPECT_EQ(exported, QStringList{QStringLiteral("veltroctl_main")});
}

}  // namespace
