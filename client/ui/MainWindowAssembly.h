#pragma once

#include "client/ui/MainWindowResult.h"

// The main window as veltro.exe opens it from its start-up window: with the window front end
// bound to it, the upload panel, the description helper and the mini status bar it hosts, and
// the start-up sequence run.
namespace MainWindowAssembly {

// Handed over when this process ends instead (a recovery restarted the client, or an automatic
// login found the client outdated and started the updater). The start-up window in front holds
// the folder's single-instance lock, so the main window does not claim it again.
MainWindowResult openMainWindow(bool minimised);

}  // namespace MainWindowAssembly
