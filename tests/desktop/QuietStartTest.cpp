#include <gtest/gtest.h>

#include "tests/desktop/ClientProcess.h"
#include "tests/support/DevService.h"

namespace {

// The web engine's set-up report stays out of stderr unless asked for.
TEST(QuietStart, TheWebEngineReportOnlyWhenVerbose) {
  REQUIRE_DEVSERVICE();
  struct Case {
    QStringList arguments;
    const char* variable;
    bool verbose;
  };
  const Case cases[] = {
      {{}, nullptr, false},
      {{QStringLiteral("--verbose")}, nullptr, true},
      {{}, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.variable ? " VELTRO_VERBOSE" : ""));
    ClientFolder client;
    if (c.variable) client.environment().insert(QStringLiteral("VELTRO_VERBOSE"), QLatin1String(c.variable));
    QProcess& process = client.start(c.arguments);
    // The report comes when the first web view is made, before the main window is painted.
    ASSERT_TRUE(client.waitFor(process, "painted ")) << process.readAllStandardError().toStdString();
    ClientFolder::kill(process);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    for (const char* line : {"Init Parameters:", "GL Type:", "Sandboxing disabled by user."}) {
      EXPECT_EQ(err.contains(QLatin1String(line)), c.verbose) << line << "\n" << err.toStdString();
    }
  }
}

}  // namespace
