#include "cli/Command.h"
#include "client/state/AppVersion.h"

namespace {

int runVersion(const QStringList& args) {
  if (!args.isEmpty()) return Cli::usageError("version");
  Cli::out() << Variable::AppVersionText << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("version", "version", &runVersion);

}  // namespace
