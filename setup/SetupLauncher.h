#pragma once

#include <QString>

// The setup launcher: finds the client program beside it and starts it in install mode.
namespace SetupLauncher {

// The caption of the launcher's message box.
inline const QString kTitle = QStringLiteral("VELTRO");

// The first client program of the folder in name order ("" when there is none).
QString findClient(const QString& folder);

// Starts the client found in folder with the single argument "reinstall" (no shell, no waiting).
// False when the folder holds no client; a client that cannot be started is not reported.
bool startClient(const QString& folder);

// Says that no client was found, in a message box; returns when it is closed. Needs a
// QApplication.
void sayNoClient();

}  // namespace SetupLauncher
