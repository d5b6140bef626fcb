#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>

#include "client/digest/FileTag.h"
#include "tests/tasks/TasksFixture.h"

namespace {

using TaskSamplerTest = TasksTest;

// The dev service checks an upload by the tag it computes itself from the uploaded bytes; its
// sampler must agree with the digest server's on every size the layout treats differently and on
// a digest byte 0xCC.
TEST_F(TaskSamplerTest, TheDevServiceComputesTheClientsTags) {
  TasksKit::registerDigestServer();
  QStringList paths;
  int seed = 1;
  for (qint64 size : {0, 1, 63, 120, 2048, 2167, 2168, 2169, 2170, 4337, 100000, 3 << 20}) {
    paths << makeFile(QStringLiteral("size-%1.bin").arg(size), size, quint32(++seed));
  }
  // A file of at most 2168 bytes is digested whole: find content whose digest holds 0xCC.
  QRandomGenerator random(5);
  QByteArray content(700, '\0');
  for (;;) {
    for (char& c : content) c = char(random.bounded(256));
    if (QCryptographicHash::hash(content, QCryptographicHash::Md5).contains(char(0xCC))) break;
  }
  folder->write(QStringLiteral("files/cc.bin"), content);
  paths << folder->file(QStringLiteral("files/cc.bin"));

  QProcess python;
  python.setProcessEnvironment([] {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(VELTRO_SOURCE_DIR "/devservice"));
    return e;
  }());
  python.start(
      QStringLiteral("/usr/bin/python3"),
      QStringList{QStringLiteral("-c"), QStringLiteral("import sys\nfrom veltro_dev.pages.upload import file_tag\n"
                                                       "for p in sys.argv[1:]: print(file_tag(p))\n")} +
          paths);
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList tags =
      QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(tags.size(), paths.size());
  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    EXPECT_EQ(tags[i], SubM::GetFileTag(paths[i]));
  }
  EXPECT_EQ(tags.first(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  // Byte by byte the standard digest, with 0xCC written "30".
  QString expected;
  for (char b : QCryptographicHash::hash(content, QCryptographicHash::Md5)) {
    expected += quint8(b) == 0xCC ? QStringLiteral("30") : QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0'));
  }
  EXPECT_EQ(tags.last(), expected);
}

}  // namespace
