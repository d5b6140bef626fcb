/*
 * Registers the account command, which logs in, prints the figures held in Variable::CurUser and
 * logs out again. The arguments are checked first, so a usage mistake ends the command before any
 * login. Both output forms are built inside the session's work, between the login and logOut.
 */
#include "client/session/AccountLines.h"
#include "cli/ArgParser.h"
#include "cli/CliLogin.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "cli/JsonOutput.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"

namespace {

constexpr const char* kUsage = "account [--json] [--user NAME [--password-stdin]] [--remember|--forget]";

// Reads the shared Variable state at the moment of the call, so it has to run after the login. The
// "lines" array is the plain output without TerminalFrontend::shown applied.
QJsonObject accountDocument() {
  const Variable::UserInfo& user = Variable::CurUser;
  return {
      {QStringLiteral("user"), user.LoginName},
      {QStringLiteral("level"), user.Level},
      {QStringLiteral("title"), AccountLines::levelTitle(user.Level).trimmed()},
      {QStringLiteral("experience"), user.L_Exp},
      {QStringLiteral("gold"), user.Gold},
      {QStringLiteral("diamonds"), user.Diamond},
      {QStringLiteral("eggs"), user.Egg},
      {QStringLiteral("flowers"), user.Flower},
      {QStringLiteral("space_bytes"), SubM::leadingNumber(user.SpaceSize)},
      {QStringLiteral("used_bytes"), SubM::leadingNumber(user.FileSize)},
      {QStringLiteral("free_bytes"), AccountLines::remainingSpace(user)},
      {QStringLiteral("online"), Variable::uCount},
      {QStringLiteral("lines"), QJsonArray::fromStringList(AccountLines::lines())},
  };
}

// The account panel's figures, after a login without status texts.
int runAccount(const QStringList& args) {
  Cli::ArgParser parser(args);
  const bool json = parser.flag(QStringLiteral("json"));
  const Cli::LoginFlags flags = Cli::takeLoginFlags(parser);
  // Must follow every flag and login option: whatever is still in the parser is a mistake, so
  // "account foo" ends with "unexpected foo".
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  return Cli::inSession(flags, false, [json] {
    if (json) return Cli::printJson(accountDocument());
    for (const QString& line : AccountLines::lines()) Cli::out() << Cli::TerminalFrontend::shown(line) << Qt::endl;
    return int(Cli::Exit::Success);
  });
}

// Registration keeps only the pointer, so this array has to be defined before it.
const QByteArray kOptions = QByteArray("--json\tone JSON document instead of lines\n") + Cli::kLoginOptions;
const Cli::Registration registration("account", kUsage, "logs in and prints the account's figures",
                                     kOptions.constData(), &runAccount);

}  // namespace
