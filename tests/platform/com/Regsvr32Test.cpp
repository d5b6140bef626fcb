/*
 * Runs the regsvr32 program as a separate process and judges it by exit status, output and the
 * registry it leaves. Each test has its own Windows folder with a copy of the test server, so
 * registrations don't leak between tests. Successful runs report on stdout and failures on stderr;
 * /s silences both without changing the status. The last test runs two instances side by side to
 * see that their changes to the shared registry file both survive.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "digest/Digestor.h"
#include "platform/com/Runtime.h"
#include "tests/support/ComTestKit.h"
#include "tests/platform/com/TestServerIds.h"
#include "tests/support/TestFolder.h"

namespace {

using ComTestKit::ProgramResult;
using ComTestKit::WindirScope;

QString regsvr32() { return ComTestKit::programFile(QStringLiteral("regsvr32")); }

std::string testClassKey() { return "CLSID\\" + TestServer::kClsid.toString(); }

// The order of the members matters: they are initialised as declared, the Windows folder needs the
// test folder, and the server path needs the Windows folder.
struct Fixture {
  TestFolder folder;
  WindirScope windir{folder.file(QStringLiteral("windows"))};
  QString server = windir.folder() + QStringLiteral("/system32/test_com_server.so");
  // GoogleTest's ASSERT macros return from the function and can't be used in a constructor, so a
  // failed copy is reported but the test goes on.
  Fixture() { EXPECT_TRUE(ComTestKit::copyFile(QStringLiteral(TEST_SERVER_PATH), server)); }
};

TEST(Regsvr32, RegistersAndUnregistersSilentlyOrWithOneLine) {
  Fixture f;
  const ProgramResult silent = ComTestKit::run(regsvr32(), {QStringLiteral("/s"), f.server});
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.out, QString());
  EXPECT_EQ(silent.err, QString());
  // The default value of InprocServer32 holds the library's full path, which is how the class
  // leads back to its server.
  EXPECT_EQ(f.windir.registry().value(testClassKey() + "\\InprocServer32"), QFile::encodeName(f.server).toStdString());

  const ProgramResult loud = ComTestKit::run(regsvr32(), {QStringLiteral("/u"), f.server});
  EXPECT_EQ(loud.status, 0);
  EXPECT_EQ(loud.out, QStringLiteral("DllUnregisterServer in %1 succeeded.\n").arg(f.server));
  EXPECT_EQ(loud.err, QString());
  EXPECT_FALSE(f.windir.registry().hasKey(testClassKey()));
  // Unregistering removes the class's own key and leaves the shared parent, which other classes
  // may use.
  EXPECT_TRUE(f.windir.registry().hasKey("CLSID"));

  const ProgramResult again = ComTestKit::run(regsvr32(), {f.server});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, QStringLiteral("DllRegisterServer in %1 succeeded.\n").arg(f.server));
  EXPECT_TRUE(f.windir.registry().hasKey(testClassKey()));

  // Switches in either case and with a dash; the path given relative to the working folder.
  const ProgramResult upper = ComTestKit::run(
      regsvr32(), {QStringLiteral("-U"), QStringLiteral("/S"), QStringLiteral("system32/test_com_server.so")}, {},
      f.windir.folder());
  // Here -U and /S together unregister silently. The relative library path resolves against the
  // working folder given to the run.
  EXPECT_EQ(upper.status, 0);
  EXPECT_EQ(upper.out + upper.err, QString());
  EXPECT_FALSE(f.windir.registry().hasKey(testClassKey()));
}

TEST(Regsvr32, RecordsTheAbsolutePathOfALibraryGivenRelatively) {
  Fixture f;
  // The dots must be resolved before the path is recorded: a relative path would mean something
  // else to a program started in another folder.
  const ProgramResult r =
      ComTestKit::run(regsvr32(), {QStringLiteral("/s"), QStringLiteral("./system32/../system32/test_com_server.so")},
                      {}, f.windir.folder());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(f.windir.registry().value(testClassKey() + "\\InprocServer32"), QFile::encodeName(f.server).toStdString());
}

TEST(Regsvr32, ExitStatusAndLineSayWhatWentWrong) {
  Fixture f;
  const QString missing = f.folder.file(QStringLiteral("missing.dll"));
  // The status names the stage that failed: 1 for the arguments, 3 for loading the library, 4 for
  // finding the entry point and 5 for the entry point's own failure. The environment entry makes
  // the test server's registration fail on purpose.
  const struct {
    QStringList args;
    QStringList environment;
    int status;
    const char* message;  // in the one line on stderr without /s
  } cases[] = {
      {{}, {}, 1, "regsvr32: no library given (usage: regsvr32 [/s] [/u] PATH)"},
      {{QStringLiteral("/s"), QStringLiteral("/u")}, {}, 1, ""},
      {{QStringLiteral("/x"), f.server}, {}, 1, "unknown switch /x"},
      {{missing}, {}, 3, "LoadLibrary(\""},
      {{QStringLiteral(TEST_NOEXPORTS_PATH)}, {}, 4, "the DllRegisterServer entry point was not found"},
      {{QStringLiteral("/u"), QStringLiteral(TEST_NOEXPORTS_PATH)},
       {},
       4,
       "the DllUnregisterServer entry point was not found"},
      {{f.server},
       {QStringLiteral("VELTRO_TEST_SERVER_FAIL=1")},
       5,
       "DllRegisterServer in %1 failed. Return code was: 0x80040201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const ProgramResult loud = ComTestKit::run(regsvr32(), c.args, c.environment);
    EXPECT_EQ(loud.status, c.status);
    EXPECT_EQ(loud.out, QString());
    // The placeholder %1 stands for the server path and occurs only in the last row; the other
    // texts are compared as they are. The empty text of the row that already has /s matches any
    // output.
    EXPECT_TRUE(loud.err.contains(QString::fromUtf8(c.message).arg(f.server))) << loud.err.toStdString();
    if (!c.args.contains(QStringLiteral("/s"))) {
      EXPECT_EQ(loud.err.count(QLatin1Char('\n')), 1);
      EXPECT_TRUE(loud.err.endsWith(QLatin1Char('\n')));
    }
    QStringList silentArgs = c.args;
    // The case is repeated with /s in front: the status must stay the same while both streams fall
    // silent.
    silentArgs.prepend(QStringLiteral("/s"));
    const ProgramResult silent = ComTestKit::run(regsvr32(), silentArgs, c.environment);
    EXPECT_EQ(silent.status, c.status);
    EXPECT_EQ(silent.out + silent.err, QString());
  }
  // No failed run may leave the class registered, including the one that got as far as calling the
  // server.
  EXPECT_FALSE(f.windir.registry().hasKey(testClassKey()));
}

// Two registrations at once must both land: neither may write over the other's keys.
TEST(Regsvr32, TwoRunsAtOnceLeaveAConsistentRegistryFile) {
  Fixture f;
  const QString digestor = f.windir.folder() + QStringLiteral("/system32/Digestor.dll");
  ASSERT_TRUE(ComTestKit::copyFile(ComTestKit::programFile(QStringLiteral("Digestor.dll")), digestor));
  const std::string digestorKey = "CLSID\\" + Digestor::CLSID_MD5I.toString();
  // Even rounds register and odd rounds unregister, so each round has to reverse the one before:
  // six of each, with the registry file reused throughout. Repeating gives the two processes more
  // chances to collide.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const bool registering = round % 2 == 0;
    QStringList first{QStringLiteral("/s"), digestor};
    QStringList second{QStringLiteral("/s"), f.server};
    if (!registering) {
      first.prepend(QStringLiteral("/u"));
      second.prepend(QStringLiteral("/u"));
    }
    QProcess a;
    QProcess b;
    // Both processes are started before either is waited for; otherwise they would run one after
    // the other and never contend.
    a.start(regsvr32(), first);
    b.start(regsvr32(), second);
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    const Com::RegistryFile registry = f.windir.registry();
    EXPECT_EQ(registry.hasKey(digestorKey + "\\InprocServer32"), registering);
    EXPECT_EQ(registry.hasKey(testClassKey() + "\\InprocServer32"), registering);
    // The name keys are checked besides the class keys, since each registration writes several
    // entries and a collision could lose just some of them.
    EXPECT_EQ(registry.hasKey("Digestor.MD5I"), registering);
    EXPECT_EQ(registry.hasKey(TestServer::kProgId), registering);
    // Writing the registry out and parsing it again must give an equal object, so what the two
    // runs left behind is well formed as a whole.
    EXPECT_EQ(Com::RegistryFile::parse(registry.serialize()), registry);
  }
}

}  // namespace
