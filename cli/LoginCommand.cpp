/*
 * Runs the login command: a session with the chosen flags, inside which the account lines are
 * printed. takeLoginFlags has to come before leftoverProblem, which would otherwise find the login
 * options still unread. The exit status is what inSession returns.
 */
#include "client/session/AccountLines.h"
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"

namespace {

constexpr const char* kUsage = "login [--user NAME [--password-stdin]] [--remember|--forget]";

// The login sequence with its status texts, the account, then logout.
int runLogin(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags flags = Cli::takeLoginFlags(parser);
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  return Cli::inSession(flags, true, [] {
    for (const QString& line : AccountLines::lines()) Cli::out() << Cli::TerminalFrontend::shown(line) << Qt::endl;
    // The cast gives the lambda the return type int.
    return int(Cli::Exit::Success);
  });
}

const Cli::Registration registration("login", kUsage, "logs in with the status texts, prints the account, logs out",
                                     Cli::kLoginOptions, &runLogin);

}  // namespace
