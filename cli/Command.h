#pragma once

#include <QStringList>
#include <QTextStream>

// A veltroctl command: its arguments after the command word, and the exit status it returns
// (0 success, 1 refused or failed, 2 usage error).
namespace Cli {

enum Exit : int { Success = 0, Failed = 1, Usage = 2 };

using CommandFunction = int (*)(const QStringList& args);

struct Command {
  const char* name;
  const char* usage;    // the command line after "veltroctl "
  const char* summary;  // one line: what it does
  const char* options;  // "--name VALUE<TAB>what it does" lines, "\n" between them; may be ""
  CommandFunction run;
};

// Command files register themselves with a static Registration.
struct Registration {
  Registration(const char* name, const char* usage, const char* summary, const char* options, CommandFunction run);
};

const Command* findCommand(const QString& name);
QList<Command> allCommands();

// stdout and stderr, in the locale's character set.
QTextStream& out();
QTextStream& err();

// Prints "usage: veltroctl <usage>" to stderr and returns Exit::Usage.
int usageError(const char* usage, const QString& problem = {});

// The help texts, on stdout: the whole usage with every registered command, or one command's.
void printUsage();
void printCommandHelp(const Command& command);

}  // namespace Cli
