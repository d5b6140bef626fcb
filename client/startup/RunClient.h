#pragma once

#include "client/startup/Form1.h"

// The window client's start, all of veltro.exe's main(): the application, the faces, the
// window front end, the agreement window's load handler, then the event loop until the main
// window (or the agreement window) ends the program. Returns the exit code.
int runClient(int argc, char** argv, MainWindowFactory openMainWindow);
