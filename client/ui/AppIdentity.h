#pragma once

// What the desktop knows the client by: its icon, its desktop file "veltro.desktop" and the
// class of its windows ("veltro", the launchers' StartupWMClass), so docks and task switchers
// show our icon and match the windows to the launcher.
namespace AppIdentity {

// Call once the QApplication exists. Outside a package the icon is also put into the user's icon
// theme ($XDG_DATA_HOME/icons/hicolor/scalable/apps), where the launchers' Icon=veltro finds it.
void apply();

}  // namespace AppIdentity
