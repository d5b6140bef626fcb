#pragma once

#include <QString>

// Bounded, event-driven waits for the updater and launcher tests: no sleeping, no polling loop
// (signals are waited for with QSignalSpy::wait).
namespace Waits {

// Waits until the file exists (watching its folder), at most timeoutMs.
bool forFile(const QString& path, int timeoutMs);

}  // namespace Waits
