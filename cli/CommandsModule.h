#pragma once

// veltroctl is a small launcher: it runs the commands that need neither the service nor the task
// store itself and leaves every other command to the commands module beside it, which carries
// the core (Qt Network, libxml2, libsodium), so a light command never loads those libraries.
#include <QStringList>

namespace Cli {

inline constexpr char kCommandsModuleFile[] = "veltroctl-commands.so";
inline constexpr char kCommandsEntryPoint[] = "veltroctl_main";

// The module's entry point: runs the command that words (the arguments after the program's name,
// decoded) name, on the QCoreApplication the caller made, and returns the exit status.
using CommandsEntry = int (*)(const QStringList* words);

// Loads the module from the folder of the running executable and runs its entry point; a module
// that is missing or does not load is reported on stderr, with status Exit::Failed.
int runCommandsModule(const QStringList& words);

}  // namespace Cli

// Defined by the module only.
extern "C" int veltroctl_main(const QStringList* words);
