/*
 * Runs the stored upload tasks in one login session. runRun settles the arguments, takes the run
 * lock and reads the task list before it logs in, so a bad option, a second run or an unreadable
 * list ends without a session.
 */
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TaskSteps.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/RunLock.h"

namespace {

const QByteArray kUsage = QByteArray("run ") + Cli::kRunUsage + " " + Cli::kLoginUsage;

// Logs in and runs the stored tasks to the end.
int runRun(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags login = Cli::takeLoginFlags(parser);
  QString usage;
  const auto onExisting = Cli::takeRunOptions(parser, &usage);
  if (!onExisting) return Cli::usageError(kUsage.constData(), usage);
  if (const QString leftover = parser.leftoverProblem(); !leftover.isEmpty())
    return Cli::usageError(kUsage.constData(), leftover);
  // One run per task list: a second one would send and register the same files again.
  MessionStore().ensureExists();
  // The lock object lives until runRun returns, so it spans the login and the whole upload.
  const RunLock runLock;
  if (!runLock.held()) {
    Cli::err() << "veltroctl: " << RunLock::kBusyMessage << Qt::endl;
    return Cli::Exit::Failed;
  }
  QString problem;
  MessionStore().RefreshMession(&problem);
  if (!problem.isEmpty()) {
    Cli::err() << "veltroctl: the task list cannot be read: " << problem << Qt::endl;
    return Cli::Exit::Failed;
  }
  return Cli::inSession(login, false, [&] { return Cli::runTasks(*onExisting); });
}

// Defined before registration, which receives a pointer into it: objects at namespace scope are
// initialised in the order of their definitions here.
const QByteArray kOptions = QByteArray(Cli::kRunOptions) + "\n" + Cli::kLoginOptions;
const Cli::Registration registration("run", kUsage.constData(), "logs in and uploads the stored tasks",
                                     kOptions.constData(), &runRun);

}  // namespace
