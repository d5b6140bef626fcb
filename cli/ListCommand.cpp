/*
 * Prints the stored upload tasks, either as plain lines or, with --json, as one JSON document.
 * runList checks its arguments, gets the lines from UpQuerer and stops with Failed if they cannot
 * be read; for JSON, taskOfLine takes each line apart.
 */
#include <unistd.h>

#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "cli/JsonOutput.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"

namespace {

constexpr const char* kUsage = "list [--json]";

// A task-list line "INDEX(STATE)<TAB>NAME<TAB><TAB>>TAG" as its parts.
QJsonObject taskOfLine(const QString& line) {
  // For index 3, state 1 and the name film.avi, open is 1, close is 3 and tagMark is 13, so the
  // name is the 8 characters from position 5. The last tag mark is taken, so a name that holds the
  // same characters stays whole.
  const qsizetype open = line.indexOf(QLatin1Char('('));
  const qsizetype close = line.indexOf(QStringLiteral(")\t"));
  const qsizetype tagMark = line.lastIndexOf(QStringLiteral("\t\t>"));
  // A line without these marks gets an empty name; toInt() gives 0 for a part that is not a
  // number.
  const QString name = close >= 0 && tagMark > close ? line.mid(close + 2, tagMark - close - 2) : QString();
  return {{QStringLiteral("index"), line.left(open).toInt()},
          {QStringLiteral("state"), line.mid(open + 1, close - open - 1).toInt()},
          {QStringLiteral("name"), name},
          {QStringLiteral("tag"), MessionStore::tagOfListLine(line)}};
}

// The task list's lines: index(state), name, tag after ">"; a header above them on a terminal.
int runList(const QStringList& args) {
  Cli::ArgParser parser(args);
  const bool json = parser.flag(QStringLiteral("json"));
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);
  QString problem;
  const QStringList lines = UpQuerer::RefreshMession(&problem);
  if (!problem.isEmpty()) {
    Cli::err() << "veltroctl: the task list cannot be read: " << problem << Qt::endl;
    return Cli::Exit::Failed;
  }
  if (json) {
    QJsonArray tasks;
    for (const QString& line : lines) tasks.append(taskOfLine(line));
    return Cli::printJson({{QStringLiteral("tasks"), tasks}});
  }
  // Only for a person: a script reading the lines gets the lines alone.
  if (::isatty(STDOUT_FILENO)) Cli::out() << "INDEX(STATE)\tNAME\t\t>TAG" << Qt::endl;
  for (const QString& line : lines) Cli::out() << Cli::TerminalFrontend::shown(line) << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("list", kUsage, "lists the stored upload tasks",
                                     "--json\tone JSON document instead of lines", &runList);

}  // namespace
