#pragma once

class QWidget;

// The main window as veltro.exe opens it from its start-up window: with the window front end
// bound to it, the upload panel, the description helper and the mini status bar it hosts, and
// the start-up sequence run.
namespace MainWindowAssembly {

// Nothing when this process ends instead (a recovery restarted the client). The start-up window
// in front holds the folder's single-instance lock, so the main window does not claim it again.
QWidget* openMainWindow(bool minimised);

}  // namespace MainWindowAssembly
