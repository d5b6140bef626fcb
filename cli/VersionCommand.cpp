/*
 * Registers a command that prints the version, as a plain line or as a JSON document.
 */
#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "cli/JsonOutput.h"
#include "client/state/AppVersion.h"

namespace {

constexpr const char* kUsage = "version [--json]";

int runVersion(const QStringList& args) {
  Cli::ArgParser parser(args);
  const bool json = parser.flag(QStringLiteral("json"));
  // Asked after the json flag was taken, so that flag is not left over; a problem ends the command
  // before it prints a version.
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  if (json) return Cli::printJson({{QStringLiteral("version"), QString(Variable::AppVersionText)}});
  Cli::out() << Variable::AppVersionText << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("version", kUsage, "prints the client version",
                                     "--json\tone JSON document instead of a line", &runVersion);

}  // namespace
