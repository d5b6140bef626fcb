#pragma once

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include "tests/support/TestFolder.h"

// Failures show texts as text, with CR and LF made visible.
inline void PrintTo(const QString& text, std::ostream* os) {
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
  *os << '"' << shown.toStdString() << '"';
}

// A fresh program folder with a home of its own inside it: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_DATA_DIRS and VELTRO_WINDIR all point into the folder, so shortcuts, settings, system32
// and the system's menu entries stay there.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString home() const { return folder->file(QStringLiteral("home")); }
  QString desktopLink() const;
  // What $XDG_DATA_DIRS names: the system's share folder, empty at first.
  QString systemShare() const;
  QString programsLink() const;
  // The environment a child process needs to see the same home.
  QProcessEnvironment environment() const;
  // The bytes of program resource :/res/CUSTOM/<id>.
  static QByteArray resource(int id);

  std::unique_ptr<TestFolder> folder;

 private:
  QByteArray savedHome_;
};
