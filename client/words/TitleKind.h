#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// The three kinds of title the client finds in file names and asks descriptions for. A kind is
// its number, the one the dictionaries, the lookup page's FType and veltroctl's --type know it
// by. The enum is unscoped so that a kind goes as that number into the interfaces that take any
// 32-bit type and turn the others away (WordSplitter::Run's sType, the description helper's
// LType).
namespace Titles {

enum Kind : qint32 { Music = 1, Film = 2, Software = 3 };

// The kind of a type number; none for any number but 1, 2 and 3.
std::optional<Kind> kindOfNumber(qint64 number);

// The kind a primary category stands for, by the name the service gives it ("音乐" music, "电影"
// films, "软件" software); none for any other category, whose files get no description help.
std::optional<Kind> kindOfCategory(const QString& primaryCategoryName);

}  // namespace Titles
