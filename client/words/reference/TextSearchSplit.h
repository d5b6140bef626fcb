#pragma once

#include <QString>

// The splitter's rule written out plainly: every candidate searched in the dictionary's decoded
// text between CR LF pairs. Slow by design; the bench measures against it and the fuzzer checks
// that the set-based splitter gives the same result.
namespace TextSearchSplit {

QString split(const QString& name, const QString& dictionaryText);

}  // namespace TextSearchSplit
