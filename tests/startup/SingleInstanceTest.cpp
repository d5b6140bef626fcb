// Where the single-instance lock lies when the runtime folder cannot be used, and that a lock
// file put there by someone else keeps no client from starting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "client/ui/SingleInstance.h"
#include "platform/Paths.h"
#include "tests/startup/StartupFixture.h"

namespace {

// The text of a lock held by this very process, so it reads as live to anyone.
QByteArray liveLock() {
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8() +
         '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

constexpr uid_t kNobody = 65534;

TEST_F(StartupTest, WithoutAPrivateRuntimeFolderTheLockLiesInTheUsersConfigFolder) {
  const QString shared = folder->file(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(shared));
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadOther);
  const std::pair<const char*, QByteArray> runtimes[] = {{"unset", QByteArray()},
                                                         {"relative", "run"},
                                                         {"missing", "/nonexistent/run"},
                                                         {"writable by all", shared.toUtf8()}};
  for (const auto& [what, runtime] : runtimes) {
    SCOPED_TRACE(what);
    if (runtime.isEmpty()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
    const QString lock = SingleInstance::lockPath(folder->path());
    EXPECT_EQ(QFileInfo(lock).absolutePath(), QFileInfo(Paths::configFolder()).absoluteFilePath());
    EXPECT_FALSE(QFileInfo(Paths::configFolder()).permissions() & (QFileDevice::WriteOther | QFileDevice::WriteGroup));
  }
}

TEST_F(StartupTest, ALockFileOfAnotherUserIsNotFollowed) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString lock = SingleInstance::lockPath(folder->path());
  const QString planted = folder->file(QStringLiteral("planted.lock"));
  folder->write(QStringLiteral("planted.lock"), liveLock());
  if (::chown(QFile::encodeName(planted).constData(), kNobody, kNobody) != 0) GTEST_SKIP() << "needs root to plant";

  // Planted as the lock itself, and as a link to a lock elsewhere.
  for (const bool asLink : {false, true}) {
    SCOPED_TRACE(asLink ? "a link" : "a file");
    QFile::remove(lock);
    if (asLink) {
      ASSERT_TRUE(QFile::link(planted, lock));
    } else {
      ASSERT_TRUE(QFile::copy(planted, lock));
      ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), kNobody, kNobody), 0);
    }
    {
      SingleInstance instance(folder->path());
      EXPECT_TRUE(instance.acquire());
      EXPECT_FALSE(QFileInfo(lock).isSymLink());
      EXPECT_EQ(QFileInfo(lock).ownerId(), ::geteuid());
      // The one this client holds keeps the next out.
      SingleInstance next(folder->path());
      EXPECT_FALSE(next.acquire());
    }
    EXPECT_EQ(folder->read(QStringLiteral("planted.lock")), liveLock());
  }
}

}  // namespace
