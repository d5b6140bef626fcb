#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace Cli {

// What a veltroctl command line asks for: "[--folder DIR]... COMMAND [ARGS]", "help [COMMAND]",
// "COMMAND --help", "--help" or "--version". Read the same way by the launcher, to choose where
// the command runs, and by the commands module.
struct Invocation {
  enum class Kind { Run, Help, UsageError };
  Kind kind = Kind::Run;
  // Help: the command whose options are asked for ("" for the whole usage).
  QString helpTopic;
  // UsageError: what is wrong ("" when there was no command at all).
  QString problem;
  // The last --folder given (none for the default folder).
  std::optional<QString> folder;
  QString command;
  QStringList args;
};

Invocation parseInvocation(const QStringList& words);

// "-h" or "--help" among args before a "--".
bool asksForHelp(const QStringList& args);

}  // namespace Cli
