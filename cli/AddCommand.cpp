/*
 * Registers the add command, which takes the login flags and then the add options off the
 * arguments and runs Cli::addTask in a logged-in session. Options that do not parse end in a usage
 * error before any login.
 */
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TaskSteps.h"

namespace {

const QByteArray kUsage = QByteArray("add ") + Cli::kAddUsage + " " + Cli::kLoginUsage;

// The upload panel's checks and the submission's, then the task is stored; prints its tag.
int runAdd(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags login = Cli::takeLoginFlags(parser);
  QString problem;
  const auto options = Cli::takeAddOptions(parser, &problem);
  if (!options) return Cli::usageError(kUsage.constData(), problem);
  // options is captured by reference: inSession runs the work before it returns, so the local is
  // still alive.
  return Cli::inSession(login, false, [&] { return Cli::addTask(*options); });
}

const QByteArray kOptions = QByteArray(Cli::kAddOptions) + "\n" + Cli::kLoginOptions;
const Cli::Registration registration("add", kUsage.constData(),
                                     "checks FILE as the upload panel does and stores it as a task",
                                     kOptions.constData(), &runAdd);

}  // namespace
