#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "client/ui/InstanceChannel.h"
#include "client/ui/SingleInstance.h"
#include "tests/desktop/ClientProcess.h"

namespace {

// The running client is played by the test: it holds the folder's lock and listens. A real
// second start hands its file (or its wish for the window) over and ends at once.
TEST(SecondStart, HandsItsFileToTheRunningClientAndEnds) {
  ClientFolder client;
  qputenv("XDG_RUNTIME_DIR", client.environment().value(QStringLiteral("XDG_RUNTIME_DIR")).toUtf8());
  SingleInstance running(client.folder().path());
  ASSERT_TRUE(running.acquire());
  InstanceChannel channel(client.folder().path());
  ASSERT_TRUE(channel.listen());
  QSignalSpy received(&channel, &InstanceChannel::received);

  client.folder().write(QStringLiteral("上传/歌曲.mp3"), QByteArray(100, 'x'));
  const QString file = client.folder().file(QStringLiteral("上传/歌曲.mp3"));
  struct Case {
    QStringList arguments;
    QStringList handed;
  };
  const Case cases[] = {
      {{file}, {file}},
      {{QUrl::fromLocalFile(file).toString()}, {file}},
      {{}, {}},
      {{client.folder().file(QStringLiteral("nothing.mp3"))}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    received.clear();
    QProcess& second = client.start(c.arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() > 0; }, 30000));
    EXPECT_EQ(received.first().first().toStringList(), c.handed);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
  }
}

// With nobody listening (an older client), a second start still ends at once.
TEST(SecondStart, EndsAtOnceWhenNobodyListens) {
  ClientFolder client;
  qputenv("XDG_RUNTIME_DIR", client.environment().value(QStringLiteral("XDG_RUNTIME_DIR")).toUtf8());
  SingleInstance running(client.folder().path());
  ASSERT_TRUE(running.acquire());
  QProcess& second = client.start();
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
}

}  // namespace
