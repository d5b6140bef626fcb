#include "client/ui/Verbosity.h"

#include <cstring>

#include <QLoggingCategory>
#include <QtGlobal>

namespace Verbosity {

bool takeFromCommandLine(int& argc, char** argv) {
  bool flag = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) {
      flag = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  if (kept < argc) argv[kept] = nullptr;
  argc = kept;
  if (flag) qputenv("VELTRO_VERBOSE", "1");
  return flag || !qEnvironmentVariableIsEmpty("VELTRO_VERBOSE");
}

void apply(bool verbose) {
  if (verbose) return;
  // Information (the engine's GL and start parameters, "Sandboxing disabled by user.") and the
  // pages' console are for whoever debugs; warnings stay.
  QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\njs=false\n"));
}

}  // namespace Verbosity
