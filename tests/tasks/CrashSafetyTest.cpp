#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <libxml/parser.h>

#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"
#include "tests/tasks/TasksFixture.h"

namespace {

using TaskCrashSafetyTest = TasksTest;

// The store is always well-formed and holds every task whose add had returned, however often a
// process is killed in the middle of its adds and saves.
TEST_F(TaskCrashSafetyTest, KilledAddsNeverLoseOrBreakTheStore) {
  QStringList confirmed;
  QRandomGenerator random(20240607);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    QProcess loop;
    loop.start(QStringLiteral(TASKS_ADD_LOOP), {storePath(), QString::number(round)});
    ASSERT_TRUE(loop.waitForStarted(10000));
    const int wanted = int(random.bounded(1, 4));
    QByteArray output;
    while (output.count('\n') < wanted && loop.state() == QProcess::Running) {
      if (!loop.waitForReadyRead(20000)) break;
      output += loop.readAllStandardOutput();
    }
    ASSERT_EQ(loop.state(), QProcess::Running)
        << "the add loop ended early: " << loop.readAllStandardError().toStdString();
    // A random moment inside the next operations (each takes a few milliseconds): waiting for an
    // end that does not come, then SIGKILL in the middle of whatever it is doing.
    loop.waitForFinished(int(random.bounded(0, 12)));
    loop.kill();
    ASSERT_TRUE(loop.waitForFinished(10000));
    output += loop.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
      if (line.size() == 32) confirmed << QString::fromLatin1(line);
    }

    // Well-formed as it lies on disk, independent of the store's own reader.
    const QByteArray bytes = storeBytes();
    xmlDoc* doc =
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "CP936", XML_PARSE_NONET | XML_PARSE_NOERROR);
    ASSERT_NE(doc, nullptr) << "round " << round << ": the store does not parse";
    xmlFreeDoc(doc);
  }
  ASSERT_GT(confirmed.size(), 120);
  const QStringList lines = UpQuerer::RefreshMession();
  QStringList stored;
  for (const QString& line : lines) stored << MessionStore::tagOfListLine(line);
  for (const QString& tag : std::as_const(confirmed)) EXPECT_TRUE(stored.contains(tag)) << tag.toStdString();
  EXPECT_TRUE(QDir(folder->path()).entryList({QStringLiteral("MessionData.xml.broken-*")}).isEmpty());
  EXPECT_TRUE(ui->notices.isEmpty());
}

}  // namespace
