// veltroctl's launcher: the light commands on Qt Core alone, every other one in the commands module.
#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandsModule.h"
#include "cli/Invocation.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Cli::Invocation call = Cli::parseInvocation(QCoreApplication::arguments().mid(1));
  // The launcher's command table holds only the light commands it is linked with.
  const Cli::Command* light = call.help ? nullptr : Cli::findCommand(call.command);
  if (!light) return Cli::runCommandsModule();
  const int status = light->run(call.args);
  Cli::out().flush();
  Cli::err().flush();
  return status;
}
