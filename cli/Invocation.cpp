/*
 * Sorts a command line into a run, a help request or a usage error without running or printing
 * anything. QCommandLineParser reads the options before the command; the command's own words are
 * passed on as they are, after asksForHelp has looked among them for a help request. The checks go
 * in order of precedence: help, version, a missing command, then the command itself.
 */
#include "cli/Invocation.h"

#include <QCommandLineParser>

namespace Cli {

bool asksForHelp(const QStringList& args) {
  for (const QString& word : args) {
    if (word == QLatin1String("--")) return false;
    if (word == QLatin1String("--help") || word == QLatin1String("-h")) return true;
  }
  return false;
}

Invocation parseInvocation(const QStringList& words) {
  Invocation call;
  QCommandLineParser parser;
  // Options before the command are veltroctl's own; everything from the command on is its.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  parser.addOptions({folder, help, version});
  // parse() expects the program name as the first word and reports errors by its result, where
  // process() would end the program.
  if (!parser.parse(QStringList{QStringLiteral("veltroctl")} + words)) {
    call.kind = Invocation::Kind::UsageError;
    call.problem = parser.errorText();
    return call;
  }
  if (parser.isSet(folder)) call.folder = parser.values(folder).constLast();
  QStringList rest = parser.positionalArguments();
  if (parser.isSet(help)) {
    call.kind = Invocation::Kind::Help;
    return call;
  }
  // The option becomes the command "version" with the kind still Run.
  if (parser.isSet(version)) {
    call.command = QStringLiteral("version");
    call.args = rest;
    return call;
  }
  if (rest.isEmpty()) {
    call.kind = Invocation::Kind::UsageError;
    return call;
  }
  call.command = rest.takeFirst();
  if (call.command == QLatin1String("help")) {
    call.kind = rest.size() > 1 ? Invocation::Kind::UsageError : Invocation::Kind::Help;
    if (rest.size() > 1) call.problem = QStringLiteral("help takes at most one COMMAND");
    // "help list" gives the topic "list"; value(0) is empty for a plain "help".
    call.helpTopic = rest.value(0);
    return call;
  }
  if (asksForHelp(rest)) {
    call.kind = Invocation::Kind::Help;
    call.helpTopic = call.command;
    return call;
  }
  call.args = rest;
  return call;
}

}  // namespace Cli
