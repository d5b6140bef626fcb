#pragma once

#include <QString>
#include <QStringList>

#include "client/state/Variable.h"

// What every front end shows of the account: the level titles and the account panel's figures
// as lines, so the window and veltroctl never word them apart.
namespace AccountLines {

// " 级 子爵" ... " 级 皇帝" after the level number; "" for levels 50 to 59, which have no title.
QString levelTitle(qint16 level);
// The level as the level labels show it: the number and its title, or the number and " 级" where
// the table has no title (50 to 59); a negative level shows as 0.
QString levelText(qint16 level);

// Bytes left: the leading number of SpaceSize less that of FileSize.
double remainingSpace(const Variable::UserInfo& user);

// From a session record and the users online.
QStringList lines(const Variable::UserInfo& user, qint32 onlineCount);
// From CurUser and uCount.
QStringList lines();

}  // namespace AccountLines
