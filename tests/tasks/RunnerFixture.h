/*
 * Puts a MessionGO runner between a fake front end and the dev service, so a test can compare both
 * sides of an upload. Signal handlers fill statuses and outcomes in the order the runner emits
 * them, and a replacement sound player fills g_sounds. A test stores tasks with addTask, calls
 * runner->GO(), then checks these lists against what files() and registrations() report from the
 * service.
 */
#pragma once

#include <functional>
#include <iostream>
#include <memory>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "client/digest/FileTag.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "tests/tasks/TasksFixture.h"

// A logged-in runner against the dev service, recording its texts, outcomes and sounds.
inline QStringList g_sounds;
// Keeps the file name alone, so sound/security.wav is recorded as security.wav whatever folder the
// test runs in.
inline void recordSound(const QString& path) { g_sounds << QFileInfo(path).fileName(); }

using Outcome = MessionGO::Outcome;

class TaskRunnerTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    TasksKit::registerDigestServer();
    folder->write(QStringLiteral("sound/ok.wav"), "RIFF");
    folder->write(QStringLiteral("sound/security.wav"), "RIFF");
    // The list is global and outlives each fixture, so sounds of an earlier test would otherwise
    // be counted here.
    g_sounds.clear();
    Variable::setSoundPlayer(&recordSound);
    ASSERT_TRUE(logIn());
    runner = std::make_unique<MessionGO>();
    runner->setRetryDelays(50, 200);
    QObject::connect(runner.get(), &MessionGO::StutesChange, [this](const QString& text) { statuses << text; });
    QObject::connect(runner.get(), &MessionGO::FileUpLoadFinished, [this] {
      // The outcome is stored before the hook runs, so onFinished can call Abort() without losing
      // it.
      outcomes << runner->lastOutcome();
      if (onFinished) onFinished();
    });
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "status texts:\n  " << statuses.join(QStringLiteral("\n  ")).toStdString() << "\n";
    runner.reset();
    Variable::setSoundPlayer(nullptr);
    ServiceTest::TearDown();
  }

  // A stored task for a new file of the given size, tagged by the digest server.
  MessionInfo addTask(const QString& name, qint64 size, quint32 seed = 7) {
    MessionInfo task;
    task.setLocalFile(makeFile(name, size, seed));
    task.setFETag(SubM::GetFileTag(task.LocalFile()));
    // EXPECT, not ASSERT: fatal assertions need a void function, and this one returns the task.
    EXPECT_TRUE(MessionStore::isTag(task.FETag())) << "no tag: is the digest server registered?";
    task.setpTypeID(1);
    task.setmTypeID(101);
    task.setContent(QStringLiteral("测试上传"));
    EXPECT_TRUE(task.AddMession());
    return task;
  }
  QString uploaded(const MessionInfo& task) const {
    return TasksKit::ftpFolderOf(user) + QLatin1Char('/') + user + QLatin1Char('/') + task.RemoteFileName();
  }
  QJsonArray files() const { return TasksKit::uploadState(user)[QStringLiteral("files")].toArray(); }
  QJsonArray registrations() const { return TasksKit::uploadState(user)[QStringLiteral("requests")].toArray(); }
  int countOf(const QString& status) const { return int(statuses.count(status)); }

  std::unique_ptr<MessionGO> runner;
  QStringList statuses;
  QList<Outcome> outcomes;
  std::function<void()> onFinished;
};
