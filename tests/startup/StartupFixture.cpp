#include "tests/startup/StartupFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "client/digest/DigestServerInstall.h"
#include "client/install/Agreement.h"
#include "client/install/Module1.h"
#include "platform/Paths.h"
#include "platform/com/RegistryStore.h"

namespace {

// Every variable SetUp changes. TearDown clears them and environment() passes them on by this
// list, so a new one has to be added here too.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "VELTRO_WINDIR", "XDG_RUNTIME_DIR"};

const char* const kClassId = "{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}";

}  // namespace

void StartupTest::SetUp() {
  folder = std::make_unique<TestFolder>();
  ui = std::make_unique<ScriptedFrontend>();
  mainWindowsMade = 0;
  // Taken before HOME is overwritten below, so TearDown can put it back.
  savedHome_ = qgetenv("HOME");
  QDir().mkpath(home());
  QDir().mkpath(folder->file(QStringLiteral("run")));
  // A runtime folder is the user's alone; Qt warns about any other.
  QFile::setPermissions(folder->file(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", home().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
  qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
  qputenv("VELTRO_WINDIR", folder->file(QStringLiteral("windows")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", folder->file(QStringLiteral("run")).toUtf8());
  // The digest server and the registration tool come from the program folder, as installed.
  for (const char* name : {"Digestor.dll", "regsvr32"}) {
    const QString file = QString::fromLatin1(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/") + file, folder->file(file)));
  }
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_STARTUP_CLIENT), folder->file(Module1::kClientFileName)));
}

void StartupTest::TearDown() {
  ui.reset();
  // This clears HOME as well, so restoring it has to come after the loop. The other variables stay
  // unset.
  for (const char* variable : kVariables) qunsetenv(variable);
  qputenv("HOME", savedHome_);
  folder.reset();
}

QString StartupTest::storedCount() const {
  // Read from the file itself: QSettings keeps what it last read of a file and reads it again only
  // when its size or time changed, and a file the client replaced within the same tick of the
  // file system's clock with a value of the same length looks unchanged to it.
  QFile file(home() + QStringLiteral("/.config/VELTRO/settings.ini"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(none)");
  bool inMain = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) inMain = line == "[Main]";
    if (inMain && line.startsWith("RunningCount=")) return QString::fromUtf8(line.mid(13));
  }
  return QStringLiteral("(none)");
}

void StartupTest::storeCount(const QString& value) const {
  // QSettings writes its changes out when it is destroyed, so the value is on disk once this
  // returns.
  QSettings store(home() + QStringLiteral("/.config/VELTRO/settings.ini"), QSettings::IniFormat);
  store.setValue(QStringLiteral("Main/RunningCount"), value);
}

// The order is fixed: data files as listed, then the desktop link, then the programs link. Callers
// can therefore compare the whole list.
QStringList StartupTest::installedFiles() const {
  QStringList found;
  const QStringList files{QStringLiteral("MessionData.xml"), QStringLiteral("sound/ok.wav"),
                          QStringLiteral("sound/security.wav"), QStringLiteral("cache/ubb.mht")};
  for (const QString& file : files) {
    if (QFileInfo(Paths::dataPath(file)).isFile()) found.append(file);
  }
  for (const auto place : {Module1::LinkPlace::Desktop, Module1::LinkPlace::Programs}) {
    const QString link =
        Module1::linkFolder(place) + QLatin1Char('/') + Module1::kShortcutName + QStringLiteral(".desktop");
    if (QFileInfo(link).isFile())
      found.append(place == Module1::LinkPlace::Desktop ? QStringLiteral("desktop link")
                                                        : QStringLiteral("programs link"));
  }
  return found;
}

// Both steps of the lookup must match: the program name leads to the class id, and that class id
// leads to the installed library's path. A registry that cannot be read counts as not registered,
// so this can be polled while registration is still running.
bool StartupTest::digestServerRegistered() const {
  const auto registry = Com::RegistryStore(folder->file(QStringLiteral("windows/classes.reg")).toStdString()).read();
  if (!registry) return false;
  const std::string classKey = std::string("CLSID\\") + kClassId;
  return registry->value("Digestor.MD5I\\CLSID") == std::string(kClassId) &&
         registry->value(classKey + "\\InprocServer32") == DigestServerInstall::installedPath().toStdString();
}

void StartupTest::installBefore() {
  Agreement::accept();
  // A failure here returns from this helper only; the calling test goes on, marked as failed.
  ASSERT_EQ(storedCount(), QStringLiteral("1"));
}

QProcessEnvironment StartupTest::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A variable the test has unset is passed with an empty value, not left out.
  for (const char* variable : kVariables) env.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
  return env;
}

std::unique_ptr<Form1> StartupTest::newForm(const QStringList& commandLine) {
  // The factory captures this to count its calls.
  return std::make_unique<Form1>(commandLine, [this]() -> QWidget* {
    ++mainWindowsMade;
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("btn_loginout"));
    return window;
  });
}
