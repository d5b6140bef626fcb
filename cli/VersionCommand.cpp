#include "cli/Command.h"
#include "client/state/Variable.h"

namespace {

int runVersion(const QStringList& args) {
  if (!args.isEmpty()) return Cli::usageError("version");
  Cli::out() << Variable::AppVersion << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("version", "version", &runVersion);

}  // namespace
