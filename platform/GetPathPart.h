#pragma once

#include <QString>

namespace SubM {

// part 0: the file name (with or without its extension); part 1: the extension without its dot.
// "/" is looked for before "\"; any other part gives "".
QString GetPathPart(const QString& path, qint16 part, bool withExt);

}  // namespace SubM
