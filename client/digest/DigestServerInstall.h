#pragma once

#include <QString>

// Installs the digest server: copies Digestor.dll from the program folder into system32 and
// registers it there with the program folder's regsvr32 /s.
namespace DigestServerInstall {

enum class Wait { ForRegistration, No };

// The installed library's path, system32()/Digestor.dll.
QString installedPath();

// True when the library was copied and its registration succeeded (Wait::ForRegistration) or
// was started (Wait::No, the first-run install, which never waits). A copy that fails (an
// unwritable system folder) does not stop the registration of what is already installed, but
// counts as failure.
bool install(Wait wait = Wait::ForRegistration);

// Makes sure the server answers for file: when file exists and no tag comes back, the server
// is installed from the program folder and registered before this returns. False when it had
// to be installed and that failed.
bool ensureAnswering(const QString& file);

}  // namespace DigestServerInstall
