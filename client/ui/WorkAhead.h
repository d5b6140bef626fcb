#pragma once

#include <functional>

// Work the interface thread will need soon, done meanwhile on a thread of its own: while the
// web engine starts, the interface thread mostly waits for the engine's helper process.
//
// Such work may read the process environment (fontconfig and the D-Bus library do, through the
// C library): a getenv() on another thread reads freed memory if a variable is added meanwhile,
// and the one variable the web engine's start adds is set before any thread runs
// (WebEngineSetup::prepare), so that its start only replaces values.
namespace WorkAhead {

// Starts work on a thread of its own. What it hands to the interface thread goes through a lock.
void start(std::function<void()> work);

// Waits for all work started; before the application object goes, whose parts the work uses.
// Also done by the application's own end, for programs that do not call it.
void finish();

}  // namespace WorkAhead
