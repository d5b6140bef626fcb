#pragma once

#include <QString>

// Creates a folder and every missing one above it with the given mode, whatever the umask;
// folders that exist already keep theirs. True when path is a folder afterwards.
namespace MakeFolder {

enum class Access : unsigned { Private = 0700, Shared = 0755 };

bool make(const QString& path, Access access);

}  // namespace MakeFolder
