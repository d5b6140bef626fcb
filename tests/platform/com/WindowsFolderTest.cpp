/*
 * Compares two separate ways of finding the Windows folder, Com::windowsFolder() and Paths::gsf(),
 * under the same environment. Each case sets three variables through scope objects, asks both
 * sides, and puts the old values back before the next case. No expected path is written down, so
 * the test proves agreement and not a particular location.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/Paths.h"
#include "platform/com/WindowsFolder.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvironmentScope {
 public:
  // The old state is read in the initialisers, before the body changes it. qgetenv gives an empty
  // array for an unset variable as well as an empty one, so had_ tells them apart.
  EnvironmentScope(const char* name, const char* value)
      : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value) qputenv(name, value);
    else qunsetenv(name);
  }
  ~EnvironmentScope() {
    if (had_) qputenv(name_, previous_);
    else qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray previous_;
  bool had_;
};

// The server and regsvr32 find the registry without Qt; they must land on the client's gsf().
TEST(WindowsFolder, AgreesWithTheClientsWindowsFolder) {
  // A null pointer means unset and "" means set but empty; both forms are tried.
  const struct {
    const char* windir;
    const char* dataHome;
    const char* home;
  } cases[] = {
      {"/srv/windows", nullptr, "/home/u"},
      {"/srv/windows/", nullptr, "/home/u"},
      {"/srv//a/./b/../windows", nullptr, "/home/u"},
      {"relative/windows", nullptr, "/home/u"},
      {"", "/data/home", "/home/u"},
      {nullptr, "/data/home", "/home/u"},
      {nullptr, "/data/home/", "/home/u"},
      {nullptr, "relative/data", "/home/u"},
      {nullptr, "", "/home/u"},
      {nullptr, nullptr, "/home/u/"},
      {nullptr, nullptr, "/home//u/../v"},
      {nullptr, nullptr, "/路径/用户"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("windir=") + (c.windir ? c.windir : "(unset)") +
                 " data=" + (c.dataHome ? c.dataHome : "(unset)") + " home=" + c.home);
    // These must live until both comparisons are done.
    const EnvironmentScope windir("VELTRO_WINDIR", c.windir);
    const EnvironmentScope data("XDG_DATA_HOME", c.dataHome);
    const EnvironmentScope home("HOME", c.home);
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(Com::windowsFolder())), Paths::gsf());
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(Com::classesFilePath())),
              Paths::gsf() + QStringLiteral("/classes.reg"));
  }
}

}  // namespace
