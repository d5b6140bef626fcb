#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace Cli {

// What a veltroctl command line asks for: "[--folder DIR]... COMMAND [ARGS]". Read the same way
// by the launcher, to choose where the command runs, and by the commands module.
struct Invocation {
  // No command, "help" or "--help", or a --folder without its folder: the usage text.
  bool help = false;
  // The last --folder given ("" for the default folder).
  std::optional<QString> folder;
  QString command;
  QStringList args;
};

Invocation parseInvocation(QStringList words);

}  // namespace Cli
