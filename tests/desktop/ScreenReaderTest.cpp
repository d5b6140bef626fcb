/*
 * Builds the chain a screen reader depends on: a private session bus, the AT-SPI launcher on it,
 * then the client with the same bus address. A Python script prints the accessible tree as "role,
 * tab, name" lines, which are compared with the login panel's controls.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "tests/desktop/ClientProcess.h"
#include "tests/support/DevService.h"

namespace {

// The login panel as a screen reader reads it over AT-SPI: the accessibility bus of a session
// of the test's own, the real client on it.
TEST(ScreenReader, ReadsTheLoginPanelsControlsByRoleAndName) {
  REQUIRE_DEVSERVICE();
  DesktopBus bus;
  ASSERT_TRUE(bus.ready());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  QProcess launcher;
  launcher.setProcessEnvironment(env);
  launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
  ASSERT_TRUE(launcher.waitForStarted(10000)) << "at-spi2-core is missing";

  ClientFolder client;
  client.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  // Makes Qt offer its accessible tree even if no assistive program has announced itself.
  client.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  QProcess& process = client.start();
  ASSERT_TRUE(client.waitFor(process, "painted "));

  QStringList tree;
  // Each poll replaces tree with a fresh reading, so the checks after the wait look at the last
  // one.
  const auto read = [&] {
    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELTRO_SOURCE_DIR "/tests/desktop/atspi_tree.py"), QStringLiteral("veltro")});
    if (!reader.waitForFinished(30000)) reader.kill();
    tree = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return tree.contains(QStringLiteral("push button\t登 陆"));
  };
  EXPECT_TRUE(QTest::qWaitFor(read, 30000)) << tree.join('\n').toStdString();
  for (const char* line :
       {"push button\t立即注册", "push button\t找回密码", "check box\t记住密码", "password text\t", "link\t我的仓库"}) {
    EXPECT_TRUE(tree.contains(QString::fromUtf8(line))) << line;
  }
  // The login button must not also appear as a plain container of the same name.
  EXPECT_FALSE(tree.contains(QStringLiteral("filler\t登 陆")));
  // The client and the launcher end before the bus, which goes with its object at the end of the
  // test.
  ClientFolder::kill(process);
  launcher.kill();
  launcher.waitForFinished(10000);
}

}  // namespace
