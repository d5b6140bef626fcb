#include "client/session/AccountLines.h"
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"

namespace {

constexpr const char* kUsage = "account [--user NAME [--password-stdin]] [--remember|--forget]";

// The account panel's figures, after a login without status texts.
int runAccount(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags flags = Cli::takeLoginFlags(parser);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  return Cli::inSession(flags, false, [] {
    for (const QString& line : AccountLines::lines()) Cli::out() << Cli::TerminalFrontend::shown(line) << Qt::endl;
    return int(Cli::Exit::Success);
  });
}

const Cli::Registration registration("account", kUsage, &runAccount);

}  // namespace
