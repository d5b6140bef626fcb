/*
 * Logs a command in and out around its work. logIn loads the start-up settings, chooses between
 * the given user and the remembered credentials, and runs the login sequence; g_loggedIn carries
 * the result to logOut. inSession ties the two together, so a command supplies only the work and
 * gets its status back.
 */
#include "cli/CliLogin.h"

#include <iostream>
#include <string>

#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "client/session/LoginSequence.h"
#include "client/session/SessionEnd.h"
#include "client/session/StartupSettings.h"
#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"

namespace Cli {

namespace {

// Set by a successful logIn and cleared by logOut, which first passes it to SessionEnd::closing.
bool g_loggedIn = false;

// Tries one source only, in the order stdin, environment, prompt. An empty line or a variable set
// to nothing is an empty password, whereas stdin that ends before any line gives nullopt.
std::optional<QString> passwordFor(const LoginFlags& flags) {
  if (flags.passwordStdin) {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    QString text = QString::fromStdString(line);
    // getline strips only the "\n", so a line ending in CRLF would leave its "\r" in the password.
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
  }
  if (qEnvironmentVariableIsSet("VELTRO_PASSWORD")) return qEnvironmentVariable("VELTRO_PASSWORD");
  return readSecretLine(QStringLiteral("password for %1: ").arg(flags.user));
}

StartupSettings::State startupState() {
  StartupSettings::State state = StartupSettings::load();
  if (!state.damaged) return state;
  err() << "veltroctl: damaged settings (" << state.problem
        << "); veltroset.ini and userdata.bdb were deleted and the settings start anew" << Qt::endl;
  StartupSettings::recoverDamagedFiles();
  // Loaded again because the first state came from the damaged files.
  return StartupSettings::load();
}

}  // namespace

LoginFlags takeLoginFlags(ArgParser& parser) {
  LoginFlags flags;
  flags.user = parser.option(QStringLiteral("user")).value_or(QString());
  flags.passwordStdin = parser.flag(QStringLiteral("password-stdin"));
  flags.remember = parser.flag(QStringLiteral("remember"));
  flags.forget = parser.flag(QStringLiteral("forget"));
  return flags;
}

int logIn(const LoginFlags& flags, bool showBanners) {
  // Conflicting flags are settled first, before the settings are read or a password is asked for.
  if (flags.remember && flags.forget)
    return usageError(kLoginUsage, QStringLiteral("--remember and --forget exclude each other"));
  if (flags.passwordStdin && flags.user.isEmpty())
    return usageError(kLoginUsage, QStringLiteral("--password-stdin needs --user"));
  if (auto* terminal = dynamic_cast<TerminalFrontend*>(&frontend())) terminal->setShowBanner(showBanners);

  const StartupSettings::State state = startupState();
  LoginSequence::Input input;
  if (!flags.user.isEmpty()) {
    const auto password = passwordFor(flags);
    if (!password) {
      err() << "veltroctl: no password (give --password-stdin, set $VELTRO_PASSWORD or run on a terminal)" << Qt::endl;
      return Exit::Usage;
    }
    input.userName = flags.user;
    input.passwordBox = *password;
    input.passwordKind = PasswordKind::Typed;
  } else if (state.rememberPass && !state.userName.isEmpty()) {
    input.userName = state.userName;
    input.passwordBox = state.passwordBox;
    input.passwordKind = state.passwordKind;
  } else {
    err() << "veltroctl: no remembered credentials; log in with --user NAME" << Qt::endl;
    return Exit::Usage;
  }
  // With the box stored as ticked, --forget gives false and no flag keeps true; with it unticked,
  // only --remember gives true.
  input.rememberPass = flags.remember || (state.rememberPass && !flags.forget);

  LoginSequence sequence;
  const LoginResult result = sequence.run(input);
  switch (result.outcome) {
    case LoginOutcome::LoggedIn: g_loggedIn = true; return Exit::Success;
    case LoginOutcome::Outdated:
      // The window client would start the updater now; this one only says so.
      err() << "veltroctl: the service reports version \"" << TerminalFrontend::shown(result.text)
            << "\", this client is " << Variable::AppVersion << "; update it with veltro.exe" << Qt::endl;
      return Exit::Failed;
    default: err() << "veltroctl: login failed" << Qt::endl; return Exit::Failed;
  }
}

void logOut() {
  SessionEnd::closing(g_loggedIn);
  g_loggedIn = false;
}

int inSession(const LoginFlags& flags, bool showBanners, const std::function<int()>& work) {
  // A failed login returns here, so neither the work nor logOut runs.
  if (const int status = logIn(flags, showBanners); status != Exit::Success) return status;
  const int status = work();
  logOut();
  return status;
}

}  // namespace Cli
