#pragma once

// The kind of desktop session the client runs in. The windows' layout depends on placing them
// (the mini bar at the top edge, dragged along it), which a Wayland compositor does not allow:
// under Wayland with XWayland at hand the client runs through XWayland; in a pure Wayland
// session the tray icon takes the mini bar's part.
namespace DesktopSession {

// Before the QApplication: chooses the X11 platform when both a Wayland and an X display are
// there and nobody asked for a platform (QT_QPA_PLATFORM).
void choosePlatform();

// Connects to the session bus on a thread of its own (WorkAhead). The first user of the bus on the interface thread
// (the screen reader bridge, as the first window is built) would otherwise wait while the connection is made, or while
// a missing bus's address is looked for.
void connectBusAhead();

// False on a Wayland platform (windows cannot set their own place there).
bool windowsPlaceThemselves();

}  // namespace DesktopSession
