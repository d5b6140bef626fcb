#pragma once

#include <QString>

namespace SubM {

// Why a file has no tag.
enum class FileTagProblem {
  None,
  Unspellable,    // code page 936 cannot spell the path
  NotRegistered,  // no digest server is registered (or its library is gone)
  NotCreated,     // the registered server did not give its object
  Failed,         // the server could not digest the file (missing or unreadable)
};

// The file tag of path from the registered digest server: 32 lower-case hexadecimal digits, or
// the empty text when anything fails; problem (when given) says what.
QString GetFileTag(const QString& path, FileTagProblem* problem = nullptr);

}  // namespace SubM
