/*
 * Fetches category lists from the service and turns each reply into a list with an outcome. Both
 * requests build an address that ends in the same user fields and share one parser, differing only
 * in the action and in the reply fields that hold ids and names. Ids stay text until a caller asks
 * for one by position.
 */
#include "client/service/CategoryRequests.h"

#include "client/service/SubM.h"
#include "client/state/Variable.h"

namespace {

// Starts with "&", so it can only follow an address that already has a query.
QString credentials() {
  using namespace Variable;
  return QStringLiteral("&username=") + SubM::UrlEncode(CurUser.LoginName) + QStringLiteral("&password=") +
         CurUser.PassMD5 + QStringLiteral("&pMode=") + QString::number(pMode);
}

SubM::CategoryList ask(const QString& address, const char* idsField, const char* namesField) {
  SubM::CategoryList list;
  const QString reply = SubM::getHttpText(address);
  // Returns with the default outcome, NoReply.
  if (SubM::getMsgType(reply) != QLatin1String("VELTROWEBMESSAGE")) return list;
  const QString answer = SubM::getMsgValue(reply, QStringLiteral("return"));
  if (answer != QLatin1String("OK")) {
    list.outcome = SubM::CategoryList::Outcome::Refused;
    list.refusal = answer;
    return list;
  }
  list.outcome = SubM::CategoryList::Outcome::Listed;
  // Empty entries are kept, so later ids and names still pair by position. An empty field gives
  // one empty entry, not an empty list.
  list.ids = SubM::getMsgValue(reply, QLatin1String(idsField)).split(QLatin1Char(','));
  list.names = SubM::getMsgValue(reply, QLatin1String(namesField)).split(QLatin1Char(','));
  return list;
}

}  // namespace

namespace SubM {

std::optional<qint16> CategoryList::idAt(qsizetype position) const {
  if (position < 0 || position >= ids.size() || position >= names.size()) return std::nullopt;
  bool ok = false;
  // From "3,x,40000" position 0 gives 3; the others give nothing, as "x" is no number and 40000 is
  // past the 16-bit maximum of 32767.
  const qint16 id = ids.at(position).trimmed().toShort(&ok);
  if (!ok) return std::nullopt;
  return id;
}

QString PrimaryCategoryAddress(const QString& fileExt) {
  return Variable::ClientBase() + QStringLiteral("server.asp?action=getptype&FileExt=") + UrlEncode(fileExt) +
         credentials();
}

QString SecondaryCategoryAddress(qint16 pid) {
  return Variable::ClientBase() + QStringLiteral("server.asp?action=getmtype&pid=") + QString::number(pid) +
         credentials();
}

CategoryList getptype(const QString& fileExt) { return ask(PrimaryCategoryAddress(fileExt), "pids", "pTypes"); }

CategoryList getmtype(qint16 pid) { return ask(SecondaryCategoryAddress(pid), "mids", "mTypes"); }

}  // namespace SubM
