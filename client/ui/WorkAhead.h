#pragma once

#include <functional>

// Work the interface thread will need soon, done meanwhile on a thread of its own: while the
// web engine starts, the interface thread waits for the engine's helper process, and the window
// it builds next reads the same fonts, pictures and bus connection.
namespace WorkAhead {

// Starts work on a thread of its own. Work that shares something with the interface thread
// goes through that thing's own lock (the font database, the bus) or hands over its result.
void start(std::function<void()> work);

// Waits for all work started; before the application object goes, whose parts the work uses.
// Also done by the application's own end, for programs that do not call it.
void finish();

}  // namespace WorkAhead
