/*
 * Gives each test a program folder with a home inside it and points the process environment there.
 * SetUp creates the folder before anything calls home(), which needs it, and TearDown clears the
 * variables, puts HOME back and drops the folder. The link helpers build the paths where shortcuts
 * are expected.
 */
#include "tests/install/InstallFixture.h"

#include <QDir>
#include <QFile>

#include "client/install/Module1.h"

namespace {

// A variable that SetUp sets belongs in this list too: TearDown unsets by it and environment()
// copies by it.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "VELTRO_WINDIR"};

}  // namespace

void InstallTest::SetUp() {
  folder = std::make_unique<TestFolder>();
  savedHome_ = qgetenv("HOME");
  QDir().mkpath(home());
  qputenv("HOME", home().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
  qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
  qputenv("VELTRO_WINDIR", folder->file(QStringLiteral("windows")).toUtf8());
  // The system's menu entries stand apart from whatever this machine has installed.
  qputenv("XDG_DATA_DIRS", systemShare().toUtf8());
}

void InstallTest::TearDown() {
  for (const char* variable : kVariables) qunsetenv(variable);
  qputenv("HOME", savedHome_);
  folder.reset();
}

QString InstallTest::desktopLink() const {
  return home() + QStringLiteral("/Desktop/") + Module1::kShortcutName + QStringLiteral(".desktop");
}

QString InstallTest::systemShare() const { return folder->file(QStringLiteral("usr/share")); }

QString InstallTest::programsLink() const {
  return home() + QStringLiteral("/.local/share/applications/") + Module1::kShortcutName + QStringLiteral(".desktop");
}

QProcessEnvironment InstallTest::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* variable : kVariables) env.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
  return env;
}

// An id without a resource gives empty bytes, not a test failure.
QByteArray InstallTest::resource(int id) {
  QFile file(QStringLiteral(":/res/CUSTOM/%1").arg(id));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
