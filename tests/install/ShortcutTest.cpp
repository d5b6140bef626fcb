#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "client/install/DesktopEntry.h"
#include "client/install/Module1.h"
#include "tests/install/InstallFixture.h"

namespace {

// A status of -1 means the tool gave no exit code: it did not start, ran too long or crashed.
// Comparing with 0 therefore fails in those cases too.
struct ToolRun {
  int status = -1;
  QString output;
};

ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  // Standard error joins the output, so the check that the validator printed nothing covers its
  // warnings as well.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  // This is also false when the program could not start. The wait after the kill lets the process
  // end before QProcess is destroyed.
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// Waits, at most limitMs, for path to appear in its folder.
bool waitForFile(const QString& path, int limitMs) {
  // A file that does not exist yet cannot be watched, so the folder is. The folder must exist
  // before the call.
  QFileSystemWatcher watcher({QFileInfo(path).absolutePath()});
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
    if (QFileInfo::exists(path)) loop.quit();
  });
  // Looked up only after the watcher is connected: a file made earlier is found here, a later one
  // raises the signal. The other order would leave a gap in which it goes unnoticed until the
  // limit.
  if (QFileInfo::exists(path)) return true;
  limit.start(limitMs);
  loop.exec();
  return QFileInfo::exists(path);
}

// ADD_FAILURE marks the test as failed but does not leave it, so callers must check for an empty
// path.
QString tool(const char* name) {
  const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
  if (path.isEmpty()) ADD_FAILURE() << name << " is missing: install the packages in scripts/test-packages.txt";
  return path;
}

// Program folders whose paths need every rule of the Exec quoting: spaces, Chinese, the
// characters a shell would read, quotes, a backslash. GLib looks for the program before it
// expands field codes, so a percent sign in the path is checked below by the exact text only.
TEST_F(InstallTest, AShortcutStartsTheClientFromItsFolderWhateverThePathHolds) {
  const QString gio = tool("gio");
  const QString validate = tool("desktop-file-validate");
  if (gio.isEmpty() || validate.isEmpty()) return;
  const QString names[] = {
      QStringLiteral("程序 文件夹"),
      QStringLiteral("a \"quoted\" $HOME `x` \\ back"),
      QStringLiteral("'single' ;&|<>*?#()~ =[x]"),
  };
  int index = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString programFolder = folder->file(QStringLiteral("programs/") + name);
    const QString record = folder->file(QStringLiteral("records/%1").arg(index++));
    ASSERT_TRUE(QDir().mkpath(programFolder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record).absolutePath()));
    // Stands in for the client: writes where it runs and what it was started as.
    const QString client = programFolder + QStringLiteral("/veltro.exe");
    QFile script(client);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The record is written under another name and then moved, so waitForFile cannot see it half
    // written.
    script.write(
        "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$PWD\" \"$0\" \"$#\" > \"$RECORD.part\" && mv \"$RECORD.part\" \"$RECORD\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    const QString link = Module1::CreateLink(Module1::kShortcutName, client, Module1::LinkPlace::Programs);
    ASSERT_EQ(link, programsLink());
    const ToolRun valid = runTool(validate, {link}, environment());
    EXPECT_EQ(valid.status, 0) << valid.output.toStdString();
    EXPECT_EQ(valid.output.trimmed(), QString()) << valid.output.toStdString();

    {
      QFile entry(link);
      ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
      const QByteArray text = entry.readAll();
      // The line breaks on both sides pin a whole line. The last pattern pins only the end of one,
      // since the path before it changes each round.
      for (const char* line : {"\nIcon=veltro\n", "\nStartupWMClass=veltro\n", " %F\n"}) {
        EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
      }
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("RECORD"), record);
    const ToolRun launched = runTool(gio, {QStringLiteral("launch"), link}, env);
    QFile written(link);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_EQ(launched.status, 0) << launched.output.toStdString() << written.readAll().toStdString();
    ASSERT_TRUE(waitForFile(record, 20000));
    QFile result(record);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // No file is passed to the launch, so %F expands to nothing and the script counts 0 arguments.
    EXPECT_EQ(QString::fromUtf8(result.readAll()), programFolder + u'\n' + client + QStringLiteral("\n0\n"));
  }
}

}  // namespace

namespace {

TEST(DesktopEntryExec, QuotesEveryArgumentAndEscapesForBothLevels) {
  // Quoting comes first, then the escaping of the file's string values, which doubles each
  // backslash. A quote becomes \" and then \\", and one backslash becomes two and then four. A
  // percent sign is doubled as a field code, and a line break becomes \n.
  const struct {
    const char* program;
    const char* exec;  // as written in the file
  } cases[] = {
      {"/opt/veltro/veltro.exe", "\"/opt/veltro/veltro.exe\""},
      {"/opt/程序 文件/veltro.exe", "\"/opt/程序 文件/veltro.exe\""},
      {"/opt/a\"b/veltro.exe", "\"/opt/a\\\\\"b/veltro.exe\""},
      {"/opt/$x`y`/veltro.exe", "\"/opt/\\\\$x\\\\`y\\\\`/veltro.exe\""},
      {"/opt/a\\b/veltro.exe", "\"/opt/a\\\\\\\\b/veltro.exe\""},
      {"/opt/100%/veltro.exe", "\"/opt/100%%/veltro.exe\""},
      {"/opt/line\nbreak/veltro.exe", "\"/opt/line\\nbreak/veltro.exe\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopEntry::execValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
  }
}

}  // namespace
