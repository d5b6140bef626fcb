#include "cli/Invocation.h"

namespace Cli {

Invocation parseInvocation(QStringList words) {
  Invocation call;
  while (!words.isEmpty() && words.first().startsWith(QLatin1String("--folder"))) {
    const QString word = words.takeFirst();
    if (word.startsWith(QLatin1String("--folder="))) {
      call.folder = word.mid(9);
    } else if (word == QLatin1String("--folder") && !words.isEmpty()) {
      call.folder = words.takeFirst();
    } else {
      call.help = true;
      return call;
    }
  }
  if (words.isEmpty() || words.first() == QLatin1String("--help") || words.first() == QLatin1String("help")) {
    call.help = true;
    return call;
  }
  call.command = words.takeFirst();
  call.args = words;
  return call;
}

}  // namespace Cli
