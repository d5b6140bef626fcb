#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/support/Veltroctl.h"
#include "tests/tasks/TasksFixture.h"

// veltroctl run as a process on the test's program folder, against the dev service with the
// test's own account (its password in VELTRO_PASSWORD) and the built digest server.
class VeltroctlServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    TasksKit::registerDigestServer();
  }
  QProcessEnvironment env() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VELTRO_PASSWORD"), password);
    return e;
  }
  // "--folder DIR command args --user USER".
  QStringList withUser(const QString& command, const QStringList& args) const {
    return QStringList{QStringLiteral("--folder"), folder->path(), command} + args +
           QStringList{QStringLiteral("--user"), user};
  }
  CtlResult ctl(const QString& command, const QStringList& args = {}, const QByteArray& input = {}) {
    return runVeltroctl(withUser(command, args), input, env(), 120000);
  }
  // A command that names no user.
  CtlResult local(const QString& command, const QStringList& args = {}) {
    return runVeltroctl(QStringList{QStringLiteral("--folder"), folder->path(), command} + args, {}, env());
  }
  // Where the dev FTP server keeps the user's file of that name.
  QString uploaded(const QString& name) const {
    return TasksKit::ftpFolderOf(user) + QLatin1Char('/') + user + QLatin1Char('/') + name;
  }
  QJsonArray files() const { return TasksKit::uploadState(user)[QStringLiteral("files")].toArray(); }
  QJsonArray registrations() const { return TasksKit::uploadState(user)[QStringLiteral("requests")].toArray(); }
};
