#pragma once

#include <string>

// The Windows-folder stand-in without Qt, for the digest server and regsvr32: the same rule as
// Paths::gsf() ($VELTRO_WINDIR, else $XDG_DATA_HOME/VELTRO, else ~/.local/share/VELTRO), so a
// server registers into the very file the client reads. Tests hold the two rules together.
namespace Com {

std::string windowsFolder();

// windowsFolder() + "/classes.reg": the per-user classes registry.
std::string classesFilePath();

}  // namespace Com
