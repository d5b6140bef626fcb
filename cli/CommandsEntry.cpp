// The entry point of the commands module: every command, on the core.
#include <type_traits>

#include "cli/Command.h"
#include "cli/CommandsModule.h"
#include "cli/Invocation.h"
#include "cli/TerminalFrontend.h"
#include "client/session/StartupSettings.h"
#include "platform/Paths.h"

static_assert(std::is_same_v<decltype(&veltroctl_main), Cli::CommandsEntry>);

namespace {

int usageProblem(const QString& problem) {
  if (!problem.isEmpty()) Cli::err() << "veltroctl: " << problem << Qt::endl;
  Cli::err() << "usage: veltroctl [--folder DIR] COMMAND [ARGS]  (veltroctl --help lists the commands)" << Qt::endl;
  return Cli::Exit::Usage;
}

int help(const QString& topic) {
  if (topic.isEmpty()) {
    Cli::printUsage();
    return Cli::Exit::Success;
  }
  const Cli::Command* command = Cli::findCommand(topic);
  if (!command) return usageProblem(QStringLiteral("unknown command ") + topic);
  Cli::printCommandHelp(*command);
  return Cli::Exit::Success;
}

}  // namespace

// Runs on the launcher's QCoreApplication: the process has one, whichever part made it.
extern "C" int veltroctl_main(const QStringList* words) {
  const Cli::Invocation call = Cli::parseInvocation(*words);
  if (call.folder) Paths::setProgramFolder(*call.folder);
  using Kind = Cli::Invocation::Kind;
  int status = Cli::Exit::Usage;
  if (call.kind == Kind::UsageError) {
    status = usageProblem(call.problem);
  } else if (call.kind == Kind::Help) {
    status = help(call.helpTopic);
  } else if (const Cli::Command* command = Cli::findCommand(call.command); !command) {
    status = usageProblem(QStringLiteral("unknown command ") + call.command);
  } else {
    // Every command that reaches the service uses the addresses the settings file gives.
    StartupSettings::applyServiceAddresses();
    Cli::TerminalFrontend terminal;
    setFrontend(&terminal);
    status = command->run(call.args);
    setFrontend(nullptr);
  }
  Cli::out().flush();
  Cli::err().flush();
  return status;
}
