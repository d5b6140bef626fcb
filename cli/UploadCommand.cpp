/*
 * Registers a command that adds a task and then runs tasks, with both steps inside one session and
 * the options of both taken beforehand.
 */
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TaskSteps.h"

namespace {

const QByteArray kUsage = QByteArray("upload ") + Cli::kAddUsage + " " + Cli::kRunUsage + " " + Cli::kLoginUsage;

// add, then run, in one session.
int runUpload(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags login = Cli::takeLoginFlags(parser);
  QString problem;
  const auto onExisting = Cli::takeRunOptions(parser, &problem);
  if (!onExisting) return Cli::usageError(kUsage.constData(), problem);
  const auto options = Cli::takeAddOptions(parser, &problem);
  if (!options) return Cli::usageError(kUsage.constData(), problem);
  // A failed add skips the run, and its status becomes the command's result.
  return Cli::inSession(login, false, [&] {
    const int added = Cli::addTask(*options);
    return added == Cli::Exit::Success ? Cli::runTasks(*onExisting) : added;
  });
}

// These arrays own the text that constData() points to, so both must be defined before the
// registration below uses them.
const QByteArray kOptions = QByteArray(Cli::kAddOptions) + "\n" + Cli::kRunOptions + "\n" + Cli::kLoginOptions;
const Cli::Registration registration("upload", kUsage.constData(), "add, then run, in one session",
                                     kOptions.constData(), &runUpload);

}  // namespace
