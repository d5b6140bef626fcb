#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

// A fresh program folder, config folder, front end and session globals per test, the dev
// service as SiteRoot, and an account of the test's own on it.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates an account on the dev service (fields and switches in extra) and returns its name.
  QString makeAccount(const QJsonObject& extra = {}, const QString& name = {});
  // Merges switches into the test's account.
  void setSwitches(const QJsonObject& switches);
  // What the client sent for the account: the raw queries of one page ("server.asp", ...), or
  // of one server.asp action.
  QJsonArray requests() const;
  QStringList queriesOf(const QString& page, const QString& action = {}) const;
  int countOf(const QString& page, const QString& action = {}) const { return int(queriesOf(page, action).size()); }

  // The login request alone, then the globals a successful login sets.
  void openSession();

  // The run log's text so far (all days).
  QString logText() const;
  // SiteRoot pointing at a port that nothing listens on.
  void useClosedPort();

  std::unique_ptr<TestFolder> folder;
  std::unique_ptr<ScriptedFrontend> ui;
  QString user;
  QString password;
};
