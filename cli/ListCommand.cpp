#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/tasks/UpQuerer.h"

namespace {

constexpr const char* kUsage = "list";

// The task list's lines: index(state), name, tag after ">".
int runList(const QStringList& args) {
  Cli::ArgParser parser(args);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  for (const QString& line : UpQuerer::RefreshMession()) Cli::out() << line << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("list", kUsage, &runList);

}  // namespace
