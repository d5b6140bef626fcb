#pragma once

#include <QEventLoop>

// The client's waits (socket replies, transfers) run the event loop in small steps, so socket
// events, timers and clicks are handled while the caller waits.
namespace EventWait {

// Handles the pending events; when there are none, waits for the next one, at most 1 ms. Never
// sleeps unconditionally: a socket event that arrives ends the step at once.
void step(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

}  // namespace EventWait
