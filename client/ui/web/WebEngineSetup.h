#pragma once

#include <QByteArray>

// What the web engine needs before the first web object exists. main() calls prepare() before
// it creates the QApplication; the web view calls it too, so a late call is harmless.
namespace WebEngineSetup {

// The scheme under which the editor page's archive is served ("veltro-mht").
inline constexpr char kArchiveScheme[] = "veltro-mht";

// Turns the engine's sandbox off only when running as root (it cannot start there), sets the one
// variable the engine's start adds to the environment, has the views composed in software
// unless the environment chooses Qt Quick's backend, and registers the archive scheme.
// Idempotent.
void prepare();

}  // namespace WebEngineSetup
