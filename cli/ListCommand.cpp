#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "client/tasks/UpQuerer.h"

namespace {

constexpr const char* kUsage = "list";

// The task list's lines: index(state), name, tag after ">".
int runList(const QStringList& args) {
  Cli::ArgParser parser(args);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  QString problem;
  const QStringList lines = UpQuerer::RefreshMession(&problem);
  if (!problem.isEmpty()) {
    Cli::err() << "veltroctl: the task list cannot be read: " << problem << Qt::endl;
    return Cli::Exit::Failed;
  }
  for (const QString& line : lines) Cli::out() << Cli::TerminalFrontend::shown(line) << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("list", kUsage, &runList);

}  // namespace
