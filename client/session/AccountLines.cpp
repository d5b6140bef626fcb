/*
 * Turns an account record into the text lines a front end shows. The lines() without arguments
 * hands the current record and online count to the other form, which builds the list in a fixed
 * order and takes its level text from levelText() and its free space from remainingSpace(). The
 * record is only read.
 */
#include "client/session/AccountLines.h"

#include <algorithm>

#include "client/service/SubM.h"

namespace AccountLines {

// Each test gives only an upper bound, so the tests must stay in ascending order: 9 still gets the
// first title, 10 the second.
QString levelTitle(qint16 level) {
  if (level < 10) return QStringLiteral(" 级 子爵");
  if (level < 20) return QStringLiteral(" 级 伯爵");
  if (level < 30) return QStringLiteral(" 级 侯爵");
  if (level < 40) return QStringLiteral(" 级 公爵");
  if (level < 50) return QStringLiteral(" 级 亲王");
  if (level < 60) return {};
  if (level < 80) return QStringLiteral(" 级 国王");
  return QStringLiteral(" 级 皇帝");
}

double remainingSpace(const Variable::UserInfo& user) {
  return SubM::leadingNumber(user.SpaceSize) - SubM::leadingNumber(user.FileSize);
}

QString levelText(qint16 level) {
  // A level below 0 cannot be: it shows as the level not known yet.
  const qint16 shown = std::max<qint16>(level, 0);
  // Level 12 gives "12 级 伯爵", level 55 just "55 级".
  const QString title = levelTitle(shown);
  return QString::number(shown) + (title.isEmpty() ? QStringLiteral(" 级") : title);
}

// Diamond is written with 15 significant digits, because the default of 6 would turn 1234567 into
// "1.23457e+06".
QStringList lines(const Variable::UserInfo& u, qint32 onlineCount) {
  return {
      QStringLiteral("用户：") + u.LoginName,
      QStringLiteral("昵称：") + u.PetName,
      QStringLiteral("等级：") + levelText(u.Level),
      QStringLiteral("金币：") + QString::number(u.Gold),
      QStringLiteral("钻石：") + QString::number(u.Diamond, 'g', 15),
      QStringLiteral("空间：") + SubM::FormatSize(u.SpaceSize, 2),
      QStringLiteral("已用：") + SubM::FormatSize(u.FileSize, 2),
      QStringLiteral("剩余：") + SubM::FormatSize(remainingSpace(u), 2),
      QStringLiteral("鸡蛋：") + QString::number(u.Egg),
      QStringLiteral("鲜花：") + QString::number(u.Flower),
      QStringLiteral("在线人数：") + QString::number(onlineCount),
  };
}

QStringList lines() { return lines(Variable::CurUser, Variable::uCount); }

}  // namespace AccountLines
