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
  const QStringList rest = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage.constData(), parser.error());
  if (!rest.isEmpty()) return Cli::usageError(kUsage.constData(), QStringLiteral("unexpected ") + rest.first());
  if (const int status = Cli::logIn(login, false); status != Cli::Exit::Success) return status;
  const int status = Cli::runTasks(*onExisting);
  Cli::logOut();
  return status;
}

const Cli::Registration registration("run", kUsage.constData(), &runRun);

}  // namespace
