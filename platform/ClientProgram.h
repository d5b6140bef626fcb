#pragma once

#include <QString>
#include <QStringList>

// The rule by which the updater and the setup launcher know a client program in their folder:
// a file whose extension is "exe" and whose name without it begins with "veltro" (both without
// regard to case).
namespace ClientProgram {

bool isClientProgram(const QString& path);

// The client programs among the plain files of a folder, full paths in name order.
QStringList clientPrograms(const QString& folder);

}  // namespace ClientProgram
