#pragma once

#include <optional>

#include <QString>

#include "client/session/PasswordKind.h"

// What the main window reads at start-up: the service addresses of section "Service", the
// flags "AutoMode" and "RemberPassWord" of section "Default" in "veltroset.ini", and the
// remembered credentials when remembering is on; and the recovery from damaged files.
namespace StartupSettings {

struct State {
  bool damaged = false;  // a flag that is not a boolean, or unreadable credentials
  QString problem;       // what was damaged (for the log; never a secret)
  bool autoMode = false;
  bool rememberPass = false;
  QString userName;                                 // remembered credentials for the login panel's two boxes
  QString passwordBox;                              // the remembered digest; pMode is 1 then
  PasswordKind passwordKind = PasswordKind::Typed;  // RememberedDigest with remembered credentials
};

// Applies the service addresses of section "Service" of "veltroset.ini" in the program folder
// (read only, never written). Every front end does it before its first request to the service.
void applyServiceAddresses();

// Binds the shared settings object to "veltroset.ini" in the program folder, applies the
// service addresses (read only, never written), reads both flags with the default "False"
// (which writes missing ones), and, when remembering is on, the credentials, setting pMode to 1.
State load();

// The damaged-installation step: deletes "userdata.bdb" and "veltroset.ini" in the program
// folder. The window client then starts itself anew, minimised, and ends.
void recoverDamagedFiles();

// "True" / "False" in any letter case, or a number (non-zero is true); nothing otherwise.
std::optional<bool> parseBoolean(const QString& text);

}  // namespace StartupSettings
