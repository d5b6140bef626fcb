/*
 * Runs the staged command-line programs as separate processes: regsvr32 registers the digest
 * server in a scratch Windows folder and veltroctl asks that server for a file's tag. The
 * processes share state only through the folder named in VELTRO_WINDIR, so each run must get the
 * same environment. The order of the runs is the test: unregistered, registered, error cases,
 * unregistered again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/ComTestKit.h"
#include "tests/digest-server/DigestorTestKit.h"
#include "tests/support/TestFolder.h"

namespace {

using ComTestKit::ProgramResult;

// The staged program folder's veltroctl against a server that its regsvr32 registered.
TEST(VeltroctlTag, PrintsTheTagOnceRegisteredAndFailsWhenNot) {
  TestFolder folder;
  const QString windir = folder.file(QStringLiteral("windows"));
  const QStringList environment{QStringLiteral("VELTRO_WINDIR=") + windir};
  const QString server = windir + QStringLiteral("/system32/Digestor.dll");
  ASSERT_TRUE(ComTestKit::copyFile(ComTestKit::programFile(QStringLiteral("Digestor.dll")), server));
  const QByteArray content = DigestorTestKit::noise(123456, 5);
  // The folder name is not ASCII, so the path has to survive the command line and the way to the
  // server.
  folder.write(QStringLiteral("上传/file.bin"), content);
  const QString file = folder.file(QStringLiteral("上传/file.bin"));
  const QString veltroctl = ComTestKit::programFile(QStringLiteral("veltroctl"));
  const QString regsvr32 = ComTestKit::programFile(QStringLiteral("regsvr32"));

  const ProgramResult unregistered = ComTestKit::run(veltroctl, {QStringLiteral("tag"), file}, environment);
  EXPECT_EQ(unregistered.status, 1);
  EXPECT_EQ(unregistered.out, QString());
  // The cause is the server, not the file.
  EXPECT_TRUE(unregistered.err.contains(QStringLiteral("the digest server is not registered")))
      << unregistered.err.toStdString();
  // The file does exist, so the message asking the user to check for it must not appear.
  EXPECT_FALSE(unregistered.err.contains(QStringLiteral("请确定文件是否存在"))) << unregistered.err.toStdString();

  // /s keeps regsvr32 from showing a message box.
  ASSERT_EQ(ComTestKit::run(regsvr32, {QStringLiteral("/s"), server}, environment).status, 0);
  const ProgramResult tagged = ComTestKit::run(veltroctl, {QStringLiteral("tag"), file}, environment);
  EXPECT_EQ(tagged.status, 0) << tagged.err.toStdString();
  EXPECT_EQ(tagged.out, DigestorTestKit::expectedTag(content) + QLatin1Char('\n'));

  // The server is registered at this point, so the failure can come only from the file.
  const ProgramResult missing =
      ComTestKit::run(veltroctl, {QStringLiteral("tag"), folder.file(QStringLiteral("nothing"))}, environment);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("no such file"))) << missing.err.toStdString();

  const ProgramResult usage = ComTestKit::run(veltroctl, {QStringLiteral("tag")}, environment);
  // A wrong command line ends with 2, while a tag that could not be made ends with 1.
  EXPECT_EQ(usage.status, 2);
  EXPECT_TRUE(usage.err.contains(QStringLiteral("usage: veltroctl tag FILE")));

  ASSERT_EQ(ComTestKit::run(regsvr32, {QStringLiteral("/s"), QStringLiteral("/u"), server}, environment).status, 0);
  // After /u the outcome must match that of the first run.
  const ProgramResult after = ComTestKit::run(veltroctl, {QStringLiteral("tag"), file}, environment);
  EXPECT_EQ(after.status, 1);
  EXPECT_EQ(after.out, QString());
  EXPECT_TRUE(after.err.contains(QStringLiteral("the digest server is not registered"))) << after.err.toStdString();
}

}  // namespace
