#pragma once

#include <QString>

// The characters that separate titles in a file name: the 32 printable ASCII characters that are
// neither letters, digits nor the blank, 19 full-width and typographic marks, and CR, LF, TAB.
// The blank, the ideographic space and the closing quotation marks are not among them.
namespace TitlePunctuation {

bool contains(char16_t ch);
// All 54 characters, ASCII first.
const QString& characters();

}  // namespace TitlePunctuation
