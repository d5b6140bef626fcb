// The entry point of the commands module: every command, on the core.
#include <type_traits>

#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandsModule.h"
#include "cli/Invocation.h"
#include "cli/TerminalFrontend.h"
#include "client/session/StartupSettings.h"
#include "platform/Paths.h"

namespace {

int printHelp() {
  Cli::err() << "usage: veltroctl [--folder DIR] COMMAND [ARGS]" << Qt::endl << "commands:" << Qt::endl;
  for (const Cli::Command& c : Cli::allCommands()) Cli::err() << "  " << c.usage << Qt::endl;
  return Cli::Exit::Usage;
}

}  // namespace

static_assert(std::is_same_v<decltype(&veltroctl_main), Cli::CommandsEntry>);

// Runs on the launcher's QCoreApplication: the process has one, whichever part made it.
extern "C" int veltroctl_main() {
  const Cli::Invocation call = Cli::parseInvocation(QCoreApplication::arguments().mid(1));
  if (call.folder) Paths::setProgramFolder(*call.folder);
  if (call.help) return printHelp();

  const Cli::Command* command = Cli::findCommand(call.command);
  if (!command) {
    Cli::err() << "veltroctl: unknown command " << call.command << Qt::endl;
    return printHelp();
  }

  // Every command that reaches the service uses the addresses the settings file gives.
  StartupSettings::applyServiceAddresses();
  Cli::TerminalFrontend terminal;
  setFrontend(&terminal);
  const int status = command->run(call.args);
  Cli::out().flush();
  Cli::err().flush();
  setFrontend(nullptr);
  return status;
}
