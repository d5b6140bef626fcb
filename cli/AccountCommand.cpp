#include "cli/AccountPanel.h"
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"

namespace {

constexpr const char* kUsage = "account [--user NAME [--password-stdin]] [--remember|--forget]";

// The account panel's figures, after a login without status texts.
int runAccount(const QStringList& args) {
  Cli::ArgParser parser(args);
  const Cli::LoginFlags flags = Cli::takeLoginFlags(parser);
  const QStringList rest = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (!rest.isEmpty()) return Cli::usageError(kUsage, QStringLiteral("unexpected ") + rest.first());
  const int status = Cli::logIn(flags, false);
  if (status != Cli::Exit::Success) return status;
  for (const QString& line : Cli::accountLines()) Cli::out() << line << Qt::endl;
  Cli::logOut();
  return Cli::Exit::Success;
}

const Cli::Registration registration("account", kUsage, &runAccount);

}  // namespace
