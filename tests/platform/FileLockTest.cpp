// The file lock's wait policies against a second process that holds the lock: outcomes and
// their order, never durations.
#include <gtest/gtest.h>

#include <chrono>

#include <QProcess>
#include <QTemporaryDir>

#include "platform/FileLock.h"

namespace {

using namespace std::chrono_literals;

// The holder process (FileLockHolder.cpp) and what it printed.
class Holder {
 public:
  // Starting is asynchronous: the constructor returns before the child has the lock. A test must
  // therefore read the line "held" before it tries the lock itself.
  Holder(const QString& path, const QString& mode) {
    process_.setProgram(QStringLiteral(FILE_LOCK_HOLDER));
    process_.setArguments({path, mode});
    process_.start();
  }
  // An assertion that fails returns from the test early, so the child may still be running here. A
  // Holder is local to its test and the temporary folder belongs to the fixture, so the child is
  // ended before its lock file's folder is removed.
  ~Holder() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  // The next line it prints, within a bound.
  QString nextLine() {
    // New output need not contain a full line, so waiting repeats until a line break has arrived.
    // The bound applies to each wait. Once the child has exited and its output is used up, the
    // wait fails and "(nothing)" comes back.
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(30000)) return QStringLiteral("(nothing)");
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  void letGo() {
    process_.write("go\n");
    // The channel closes only after the pending "go" line has been written, so the child sees the
    // line and then the end of its input.
    process_.closeWriteChannel();
  }
  bool running() const { return process_.state() == QProcess::Running; }
  bool finished() { return process_.waitForFinished(30000); }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

class FileLockTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each has its own folder and lock file.
  QString path() const { return dir_.filePath(QStringLiteral("store.lock")); }
  QTemporaryDir dir_;
};

TEST_F(FileLockTest, TryOnceIsBusyWhileAnotherProcessHoldsItAndHeldOnceItLetsGo) {
  Holder holder(path(), QStringLiteral("hold"));
  ASSERT_EQ(holder.nextLine(), QStringLiteral("held"));
  FileLock lock(path().toStdString());
  EXPECT_EQ(lock.lock(FileLock::Wait::once()), FileLock::Result::Busy);
  EXPECT_FALSE(lock.held());
  EXPECT_TRUE(holder.running());
  holder.letGo();
  // A single try has no patience, so the test must know that the release has happened before it
  // tries again. The same lock object is used: a Busy result does not spoil it.
  EXPECT_EQ(holder.nextLine(), QStringLiteral("released"));
  EXPECT_EQ(lock.lock(FileLock::Wait::once()), FileLock::Result::Held);
  EXPECT_TRUE(lock.held());
}

TEST_F(FileLockTest, ABoundedWaitGivesUpAtItsLimitWhileTheHolderKeepsIt) {
  Holder holder(path(), QStringLiteral("hold"));
  ASSERT_EQ(holder.nextLine(), QStringLiteral("held"));
  FileLock lock(path().toStdString());
  // Running out of time gives the same result as a failed single try, so a caller can't tell the
  // two apart by the result.
  EXPECT_EQ(lock.lock(FileLock::Wait::upTo(300ms)), FileLock::Result::Busy);
  EXPECT_FALSE(lock.held());
  // It gave up on its own: the holder still holds the lock and was never told to let go.
  EXPECT_TRUE(holder.running());
  EXPECT_FALSE(holder.process().canReadLine());
  holder.letGo();
  EXPECT_EQ(holder.nextLine(), QStringLiteral("released"));
  EXPECT_EQ(lock.lock(FileLock::Wait::upTo(300ms)), FileLock::Result::Held);
}

struct Waiting {
  const char* name;
  FileLock::Wait wait;
};

// GoogleTest finds this by its name and parameter types and uses it to describe the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const Waiting& c, std::ostream* os) { *os << c.name; }

class FileLockWaits : public FileLockTest, public ::testing::WithParamInterface<Waiting> {};

// The holder lets go only once the system lists this process as waiting for the lock: the wait
// is a blocked lock call that the release wakes, not a series of attempts.
TEST_P(FileLockWaits, AWaitIsWokenByTheHolderLettingGo) {
  Holder holder(path(), QStringLiteral("until-waited"));
  ASSERT_EQ(holder.nextLine(), QStringLiteral("held"));
  FileLock lock(path().toStdString());
  // This call blocks the thread, so nothing reads the holder's output meanwhile. Its lines wait in
  // the pipe and are checked, in order, afterwards.
  EXPECT_EQ(lock.lock(GetParam().wait), FileLock::Result::Held);
  EXPECT_EQ(holder.nextLine(), QStringLiteral("waited"));
  EXPECT_EQ(holder.nextLine(), QStringLiteral("released"));
}

TEST_P(FileLockWaits, AHolderKilledWithSigkillFreesTheLockForTheWaiter) {
  Holder holder(path(), QStringLiteral("die-waited"));
  ASSERT_EQ(holder.nextLine(), QStringLiteral("held"));
  FileLock lock(path().toStdString());
  EXPECT_EQ(lock.lock(GetParam().wait), FileLock::Result::Held);
  // QProcess has not yet noticed the exit, because the lock call handles no process events.
  // Waiting here makes the exit status valid and still keeps the output for the reads below.
  ASSERT_TRUE(holder.finished());
  EXPECT_EQ(holder.process().exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(holder.nextLine(), QStringLiteral("waited"));
  EXPECT_EQ(holder.nextLine(), QStringLiteral("(nothing)"));  // it never let go itself
}

// The 60 seconds only stop a broken wake-up from hanging the run. The names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Policies, FileLockWaits,
                         ::testing::Values(Waiting{"UpToALimit", FileLock::Wait::upTo(60s)},
                                           Waiting{"NoLimit", FileLock::Wait::noLimit()}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(FileLockTest, AHolderKilledWithSigkillLeavesNothingLocked) {
  Holder holder(path(), QStringLiteral("hold"));
  ASSERT_EQ(holder.nextLine(), QStringLiteral("held"));
  FileLock lock(path().toStdString());
  // Busy first proves that the lock was taken, so Held at the end can only come from the holder's
  // death. The kill is asynchronous, hence the wait in between.
  ASSERT_EQ(lock.lock(FileLock::Wait::once()), FileLock::Result::Busy);
  holder.process().kill();  // SIGKILL
  ASSERT_TRUE(holder.finished());
  EXPECT_EQ(lock.lock(FileLock::Wait::once()), FileLock::Result::Held);
}

// Ownership belongs to the lock object, not to the process. Classic POSIX record locks would let
// the second object in, since they don't conflict within one process.
TEST_F(FileLockTest, TwoLocksOfOneProcessShutEachOtherOutAndUnlockLetsTheOtherIn) {
  FileLock first(path().toStdString());
  FileLock second(path().toStdString());
  ASSERT_EQ(first.lock(FileLock::Wait::once()), FileLock::Result::Held);
  // Locking again is not counted: after two successful calls, one unlock is enough for the second
  // object to get in.
  EXPECT_EQ(first.lock(FileLock::Wait::once()), FileLock::Result::Held);  // held already
  EXPECT_EQ(second.lock(FileLock::Wait::upTo(100ms)), FileLock::Result::Busy);
  first.unlock();
  EXPECT_EQ(second.lock(FileLock::Wait::once()), FileLock::Result::Held);
}

TEST_F(FileLockTest, ALockFileThatCannotBeMadeIsNoFileForEveryPolicy) {
  const std::string missing = dir_.filePath(QStringLiteral("no/such/folder/x.lock")).toStdString();
  // The unlimited policy is included because a missing folder must end the call at once instead of
  // being waited for.
  for (const FileLock::Wait wait : {FileLock::Wait::once(), FileLock::Wait::upTo(100ms), FileLock::Wait::noLimit()}) {
    FileLock lock(missing);
    EXPECT_EQ(lock.lock(wait), FileLock::Result::NoFile);
    EXPECT_FALSE(lock.held());
  }
}

}  // namespace
