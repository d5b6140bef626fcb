#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TaskSteps.h"

namespace {

const QByteArray kUsage = QByteArray("run ") + Cli::kRunUsage + " " + Cli::kLoginUsage;

// Logs in and runs the stored tasks to the end.
int runRun(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags login = Cli::takeLoginFlags(parser);
  QString problem;
  const auto onExisting = Cli::takeRunOptions(parser, &problem);
  if (!onExisting) return Cli::usageError(kUsage.constData(), problem);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage.constData(), problem);
  return Cli::inSession(login, false, [&] { return Cli::runTasks(*onExisting); });
}

const Cli::Registration registration("run", kUsage.constData(), &runRun);

}  // namespace
