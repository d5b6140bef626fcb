/*
 * Starts the real client, finds its main window from outside with xdotool and reads the window's
 * class and icon with xprop. It then checks that the install has put the icon file into the home
 * folder's theme.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "tests/desktop/ClientProcess.h"
#include "tests/support/DevService.h"

namespace {

// xdotool --sync waits until a window appears, so the tool runs under timeout. Its 20 seconds end
// before the 30 of waitForFinished, and a missing window then gives an empty string.
QString run(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("timeout"), QStringList{QStringLiteral("20"), program} + arguments);
  tool.waitForFinished(30000);
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Docks match the window to the launcher by its class and show its icon.
TEST(Identity, TheMainWindowCarriesTheLaunchersClassAndTheIcon) {
  REQUIRE_DEVSERVICE();
  ClientFolder client;
  QProcess& process = client.start();
  ASSERT_TRUE(client.waitFor(process, "painted "));
  // The search may print several window ids, one a line; the first is taken.
  const QString window =
      run(QStringLiteral("xdotool"),
          {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
           QString::number(process.processId()), QStringLiteral("--name"), QStringLiteral("^VELTRO 网络存储专家")})
          .section(u'\n', 0, 0);
  ASSERT_FALSE(window.isEmpty());
  EXPECT_EQ(run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")}),
            QStringLiteral("WM_CLASS(STRING) = \"veltro.exe\", \"veltro\""));
  // With -notype the name is followed directly by " =", without the type in brackets.
  const QString icon = run(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("_NET_WM_ICON")});
  EXPECT_TRUE(icon.startsWith(QStringLiteral("_NET_WM_ICON ="))) << icon.left(200).toStdString();
  // The launchers' Icon=veltro finds it in the user's icon theme.
  const QString themed =
      client.folder().file(QStringLiteral("home/.local/share/icons/hicolor/scalable/apps/veltro.svg"));
  QFile svg(themed);
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
}

}  // namespace
