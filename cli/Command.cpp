/*
 * Keeps the table of commands and writes the help and usage texts. Registration objects in the
 * command files fill the table while static objects are constructed; lookups and help read it
 * afterwards. Text goes through the two shared streams, out and err.
 */
#include "cli/Command.h"

#include <unistd.h>

#include <algorithm>

#include <QMap>

#include "cli/LocaleText.h"

namespace Cli {

namespace {

// A local static is built at first use, so a Registration in another source file can insert
// whatever order static objects are constructed in.
QMap<QString, Command>& registry() {
  static QMap<QString, Command> commands;
  return commands;
}

constexpr const char* kGlobalOptions =
    "--folder DIR\tuse the program folder DIR instead of the one veltroctl is in\n"
    "-h, --help\tprint this text (\"veltroctl help COMMAND\" for one command's options)\n"
    "--version\tprint the client version\n"
    "--\tends the options: every word after it is an argument";

// "NAME<TAB>TEXT" lines as two aligned columns.
void printColumns(const QStringList& lines) {
  qsizetype width = 0;
  // The longest first column sets the width: with "--folder DIR" (12 characters) each name is
  // padded to 14, after an indent of 2.
  for (const QString& line : lines) width = std::max(width, line.section(QLatin1Char('\t'), 0, 0).size());
  for (const QString& line : lines) {
    out() << "  " << line.section(QLatin1Char('\t'), 0, 0).leftJustified(width + 2)
          << line.section(QLatin1Char('\t'), 1) << Qt::endl;
  }
}

}  // namespace

Registration::Registration(const char* name, const char* usage, const char* summary, const char* options,
                           CommandFunction run) {
  // Stores pointers, not text, so the strings must live as long as the table. A second command of
  // the same name would replace the first.
  registry().insert(QString::fromLatin1(name), Command{name, usage, summary, options, run});
}

const Command* findCommand(const QString& name) {
  const auto it = registry().constFind(name);
  return it == registry().constEnd() ? nullptr : &it.value();
}

// QMap keeps its keys sorted, so the help lists the commands by name.
QList<Command> allCommands() { return registry().values(); }

QTextStream& out() {
  // Defined before the stream so that it is destroyed after it, as the stream may still flush into
  // it.
  static LocaleText::Writer device(STDOUT_FILENO);
  static QTextStream stream(&device);
  return stream;
}

QTextStream& err() {
  static LocaleText::Writer device(STDERR_FILENO);
  static QTextStream stream(&device);
  return stream;
}

int usageError(const char* usage, const QString& problem) {
  if (!problem.isEmpty()) err() << "veltroctl: " << problem << Qt::endl;
  err() << "usage: veltroctl " << usage << Qt::endl;
  return Exit::Usage;
}

void printUsage() {
  out() << "usage: veltroctl [--folder DIR] COMMAND [ARGS]" << Qt::endl
        << "       veltroctl help [COMMAND] | --help | --version" << Qt::endl
        << Qt::endl
        << "commands:" << Qt::endl;
  QStringList lines;
  for (const Command& c : allCommands())
    lines << QString::fromLatin1(c.name) + QLatin1Char('\t') + QString::fromUtf8(c.summary);
  printColumns(lines);
  out() << Qt::endl << "options:" << Qt::endl;
  printColumns(QString::fromUtf8(kGlobalOptions).split(QLatin1Char('\n')));
}

void printCommandHelp(const Command& command) {
  out() << "usage: veltroctl " << command.usage << Qt::endl
        << Qt::endl
        << QString::fromUtf8(command.summary) << Qt::endl;
  const QString options = QString::fromUtf8(command.options);
  // Splitting an empty text would still yield one row, so heading and table are skipped.
  if (options.isEmpty()) return;
  out() << Qt::endl << "options:" << Qt::endl;
  printColumns(options.split(QLatin1Char('\n')));
}

}  // namespace Cli
