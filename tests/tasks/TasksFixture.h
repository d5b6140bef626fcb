#pragma once

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TestFolder.h"

// Failures show texts as text, with CR and LF made visible.
inline void PrintTo(const QString& text, std::ostream* os) {
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
  *os << '"' << shown.toStdString() << '"';
}

// A fresh program folder, config folder, front end and session globals per test.
class TasksTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The run log's text so far.
  QString logText() const;
  // A file under the program folder's "files/" with size bytes of a pattern made from seed
  // (sparse: a hole of that size, for the big sizes the rules care about).
  QString makeFile(const QString& name, qint64 size, quint32 seed = 1, bool sparse = false) const;
  QString storePath() const { return folder->file(QStringLiteral("MessionData.xml")); }
  QByteArray storeBytes() const { return folder->read(QStringLiteral("MessionData.xml")); }
  static QString randomTag();

  std::unique_ptr<TestFolder> folder;
  std::unique_ptr<ScriptedFrontend> ui;
};

// The same against the dev service, with an account of the test's own.
class ServiceTest : public TasksTest {
 protected:
  void SetUp() override;

  // Creates an account (fields in extra) with plenty of space; sets user and password.
  void makeAccount(const QJsonObject& extra = {});
  // Logs the test's account in with the login sequence; false when it did not get through.
  bool logIn();

  QString user;
  QString password;
};

namespace TasksKit {

// POST /_dev/upload with the JSON object; GET /_dev/upload?user= as an object.
void uploadControl(const QJsonObject& wanted);
QJsonObject uploadState(const QString& user);
// Registers the built digest server into this process's own VELTRO_WINDIR (once).
void registerDigestServer();
// The folder that stands in for the Windows folder in this process.
QString windowsFolder();
// The file's bytes, and its tag as the dev service's own sampler computes it on the uploaded
// copy (for comparison with what the client computed).
QByteArray fileBytes(const QString& path);
// The FTP home of the account on the dev service's FTP server.
QString ftpFolderOf(const QString& user);

}  // namespace TasksKit
