#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "client/startup/Form1.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

// A staged program folder with the digest server, the registration tool and the client, and
// a home of its own inside it: settings, shortcuts, system32 and the single-instance lock all
// stay in the folder.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString home() const { return folder->file(QStringLiteral("home")); }
  // The stored "RunningCount", or "(none)".
  QString storedCount() const;
  void storeCount(const QString& value) const;
  // The files the first-run install writes into the data folder, and the two shortcuts.
  QStringList installedFiles() const;
  // True when the per-user classes registry names the installed digest server.
  bool digestServerRegistered() const;
  // A folder that is already installed and accepted once, so the agreement is not due.
  void installBefore();
  // The environment a child process needs to see the same home.
  QProcessEnvironment environment() const;

  // The agreement window of one start, whose factory counts the main windows it made.
  std::unique_ptr<Form1> newForm(const QStringList& commandLine = {});

  std::unique_ptr<TestFolder> folder;
  std::unique_ptr<ScriptedFrontend> ui;
  int mainWindowsMade = 0;

 private:
  QByteArray savedHome_;
};
