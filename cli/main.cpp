#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "client/session/StartupSettings.h"
#include "client/state/Variable.h"
#include "platform/Paths.h"

namespace {

int printHelp() {
  Cli::err() << "usage: veltroctl [--folder DIR] COMMAND [ARGS]" << Qt::endl << "commands:" << Qt::endl;
  for (const Cli::Command& c : Cli::allCommands()) Cli::err() << "  " << c.usage << Qt::endl;
  return Cli::Exit::Usage;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);

  // --folder DIR before the command picks another program folder.
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--folder"))) {
    const QString word = args.takeFirst();
    if (word.startsWith(QLatin1String("--folder="))) {
      Paths::setProgramFolder(word.mid(9));
    } else if (word == QLatin1String("--folder") && !args.isEmpty()) {
      Paths::setProgramFolder(args.takeFirst());
    } else {
      return printHelp();
    }
  }
  if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
    return printHelp();
  }

  const Cli::Command* command = Cli::findCommand(args.first());
  if (!command) {
    Cli::err() << "veltroctl: unknown command " << args.first() << Qt::endl;
    return printHelp();
  }

  // Every command that reaches the service uses the addresses the settings file gives.
  StartupSettings::applyServiceAddresses();
  Cli::TerminalFrontend terminal;
  setFrontend(&terminal);
  const int status = command->run(args.mid(1));
  Cli::out().flush();
  Cli::err().flush();
  setFrontend(nullptr);
  return status;
}
