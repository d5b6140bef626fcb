#pragma once

#include <QStringList>

// The window client's start after the application object exists: the window front end and the
// main window's start-up sequence, then the event loop. Returns the process's exit code.
namespace ClientStart {

// "--minimised" (the restart after a recovery) opens the window minimised.
int runMainWindow(const QStringList& arguments);

}  // namespace ClientStart
