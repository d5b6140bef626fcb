#pragma once

#include <QString>

namespace SubM {

// The file tag of path from the registered digest server: 32 lower-case hexadecimal digits, or
// the empty text when anything fails (server not registered, object not created, the method
// failing, a path that code page 936 cannot spell).
QString GetFileTag(const QString& path);

}  // namespace SubM
