// veltroctl's launcher: the light commands on Qt Core alone, every other one in the commands module.
#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandsModule.h"
#include "cli/Invocation.h"
#include "cli/LocaleText.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList words = Cli::LocaleText::arguments(argc, argv);
  const Cli::Invocation call = Cli::parseInvocation(words);
  // The launcher's command table holds only the light commands it is linked with; the module
  // has them all, so it answers the whole usage.
  using Kind = Cli::Invocation::Kind;
  const Cli::Command* light = nullptr;
  if (call.kind == Kind::Run) light = Cli::findCommand(call.command);
  if (call.kind == Kind::Help && !call.helpTopic.isEmpty()) light = Cli::findCommand(call.helpTopic);
  if (!light) return Cli::runCommandsModule(words);
  if (call.kind == Kind::Help) { Cli::printCommandHelp(*light); }
  const int status = call.kind == Kind::Help ? int(Cli::Exit::Success) : light->run(call.args);
  Cli::out().flush();
  Cli::err().flush();
  return status;
}
