// Links only what setup.exe links: GetPathPart.
#include <cstdio>

#include "platform/GetPathPart.h"

int main() {
  const bool ok = SubM::GetPathPart(QStringLiteral("/opt/veltro/veltro.exe"), 1, false) == QLatin1String("exe");
  std::puts(ok ? "setup slice ok" : "setup slice wrong");
  return ok ? 0 : 1;
}
