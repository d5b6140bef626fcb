#pragma once

// What veltro.exe prints on stderr. By default only warnings of our own and of Qt: the web
// engine's set-up report, page console lines and other information are left out. "--verbose"
// on the command line (taken off it here, so the rest of the start-up never sees it) or
// VELTRO_VERBOSE in the environment keeps everything. QT_LOGGING_RULES still wins over both.
namespace Verbosity {

// Removes every "--verbose" from argv (argc follows) and returns whether output is verbose.
// Sets VELTRO_VERBOSE when the flag was given, so a restarted client stays verbose.
bool takeFromCommandLine(int& argc, char** argv);

// Installs the logging rules; call before the QApplication exists.
void apply(bool verbose);

}  // namespace Verbosity
