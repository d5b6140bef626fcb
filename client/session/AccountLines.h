#pragma once

#include <QString>
#include <QStringList>

// The figures of the window's account panel as plain lines.
namespace Cli {

// " 级 子爵" ... " 级 皇帝" after the level number; "" for levels 50 to 59, which have no title.
QString levelTitle(qint16 level);

// From CurUser and uCount.
QStringList accountLines();

}  // namespace Cli
