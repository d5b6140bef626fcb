/*
 * Runs the small requests beside the session messages: the blocked keywords, two counters and the
 * use of an item. The keywords and counters read a plain body through getHttpText, where a failure
 * looks like an empty text. GoodUseBox takes the full reply instead, so it can tell a lost
 * connection from an HTTP error. usegood turns that outcome into a message box, a notice, a
 * browser address or a lower count on the page.
 */
#include "client/service/SideRequests.h"

#include <cmath>

#include <QUrl>

#include "client/service/PageFetch.h"
#include "client/service/SubM.h"
#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"

namespace {

QString counterNotice(const QString& page, const QString& ending) {
  const QString body = SubM::getHttpText(Variable::ClientBase() + page);
  // leadingNumber gives 0 for an empty body and for one that starts with no number, so a failed
  // request shows no notice. The notice quotes the whole body: "3" from msg.asp gives "您有3未读消息。".
  if (SubM::leadingNumber(body) == 0) return {};
  return QStringLiteral("您有") + body + ending;
}

// The reply's status text; a reply without one (HTTP/2 has none) gets the standard text.
QString statusText(const HttpSession::Reply& reply) {
  if (!reply.reason.trimmed().isEmpty()) return Cp936::decode(reply.reason.trimmed());
  const int status = reply.status;
  switch (status) {
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    // A status outside the list still gets a text to show, such as "HTTP 418".
    default: return QStringLiteral("HTTP %1").arg(status);
  }
}

void errorBox(const QString& text) { frontend().messageBox(text, kProgramTitle, MsgIcon::Critical, MsgButtons::Ok); }

}  // namespace

namespace SubM {

void getBlockKeys() {
  for (int attempt = 0; attempt < kBlockKeyTries; ++attempt) {
    const QString body = getHttpText(Variable::ClientBase() + QStringLiteral("blockkey.asp"));
    // A failure and an empty page both arrive as "", so both are tried again, at once and without
    // a pause.
    if (body.isEmpty()) continue;
    Variable::BlockKeys = body.split(QLatin1Char('|'));
    return;
  }
}

QString CheckBhCount() { return counterNotice(QStringLiteral("bh.asp"), QStringLiteral("个文件审核未通过。")); }

QString CheckMsgCount() { return counterNotice(QStringLiteral("msg.asp"), QStringLiteral("未读消息。")); }

QString GoodUseBoxAddress(qint32 goodId) {
  return Variable::ClientBase() + QStringLiteral("goodusebox.asp?mid=") + QString::number(goodId);
}

GoodUse GoodUseBox(qint32 goodId) {
  const HttpSession::Reply reply = PageFetch::getBare(GoodUseBoxAddress(goodId));
  if (!reply.completed) return {GoodUse::Outcome::NoConnection, {}};
  // These two stand for any status other than 200: "Fail" leads to the refusal below, with the
  // status text as its reason. A 200 body replaces both, and one without ":" leaves both empty,
  // which is also a refusal.
  QString head = QStringLiteral("Fail");
  QString rest = statusText(reply);
  if (reply.status == 200) {
    const QString body = reply.text();
    head = LeftOfStr(body, QStringLiteral(":"));
    rest = RightOfStr(body, QStringLiteral(":"));
  }
  if (head != QLatin1String("Success")) return {GoodUse::Outcome::Refused, rest};
  // Each cut is at the first separator, so "Success:Message->a:b->c" gives the kind "Message" and
  // the argument "a:b->c", with later separators kept.
  const QString kind = LeftOfStr(rest, QStringLiteral("->"));
  const QString argument = RightOfStr(rest, QStringLiteral("->"));
  if (kind == QLatin1String("Redirect")) return {GoodUse::Outcome::Redirect, argument};
  if (kind == QLatin1String("Message")) return {GoodUse::Outcome::Message, argument};
  if (kind == QLatin1String("OK")) return {GoodUse::Outcome::Used, argument};
  return {GoodUse::Outcome::Unknown, argument};
}

}  // namespace SubM

QString usegood::address() const { return SubM::GoodUseBoxAddress(GoodID); }

void usegood::operator()() {
  using Outcome = SubM::GoodUse::Outcome;
  const SubM::GoodUse answer = SubM::GoodUseBox(GoodID);
  switch (answer.outcome) {
    case Outcome::NoConnection: errorBox(QStringLiteral("请求失败：网络错误，请检查网络连接。")); return;
    case Outcome::Refused: errorBox(QStringLiteral("请求失败：") + answer.text); return;
    case Outcome::Redirect: {
      // Only web addresses: the service must not make the browser open local files or programs.
      const QUrl target(answer.text);
      const QString scheme = target.scheme().toLower();
      // A relative address has an empty scheme, so it is logged and not opened.
      if (target.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        frontend().openAddress(target);
      } else {
        Variable::WriteLog(QStringLiteral("{usegood.usegood()} 不是网页地址：%1"), {answer.text.left(200)});
      }
      return;
    }
    case Outcome::Message: frontend().notice(answer.text); return;
    case Outcome::Unknown: errorBox(QStringLiteral("    哎呀，哪里又出错了，真烦。    ")); return;
    // Only a used item gets past the switch; the other outcomes have returned.
    case Outcome::Used: break;
  }
  // The count drops at once, before the page is loaded again. A page without the element, or
  // one whose count is not a number, is left as it is.
  const QString id = QStringLiteral("amount") + QString::number(GoodID);
  // Without a page or an element there is no content and isNumber stays false, so doc is used
  // below only after it has returned a content.
  const auto content = doc ? doc->elementContent(id) : std::nullopt;
  bool isNumber = false;
  const double count = content ? content->trimmed().toDouble(&isNumber) : 0;
  if (isNumber && std::isfinite(count)) {
    // 15 significant digits keep a whole count free of decimals: "5" becomes "4".
    doc->setElementContent(id, QString::number(count - 1, 'g', 15));
  } else {
    Variable::WriteLog(QStringLiteral("{usegood.usegood()} 页面没有可用的数量：%1"), {id});
  }
  // Shown whether or not the page had a count to lower, since the service has already accepted the
  // use.
  frontend().messageBox(QStringLiteral("请求成功，可能需要等到下次更新信息时才能看到效果。\r\n"), kProgramTitle,
                        MsgIcon::Information, MsgButtons::Ok);
}
