#include "cli/Command.h"

#include <cstdio>

#include <QMap>

namespace Cli {

namespace {

QMap<QString, Command>& registry() {
  static QMap<QString, Command> commands;
  return commands;
}

}  // namespace

Registration::Registration(const char* name, const char* usage, CommandFunction run) {
  registry().insert(QString::fromLatin1(name), Command{name, usage, run});
}

const Command* findCommand(const QString& name) {
  const auto it = registry().constFind(name);
  return it == registry().constEnd() ? nullptr : &it.value();
}

QList<Command> allCommands() { return registry().values(); }

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

int usageError(const char* usage, const QString& problem) {
  if (!problem.isEmpty()) err() << "veltroctl: " << problem << Qt::endl;
  err() << "usage: veltroctl " << usage << Qt::endl;
  return Exit::Usage;
}

}  // namespace Cli
