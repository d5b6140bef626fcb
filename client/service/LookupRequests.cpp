/*
 * Fetches pages whose body goes to the caller as undecoded bytes: each request builds its address,
 * sends it through PageFetch and reduces the session's reply to a RawReply.
 */
#include "client/service/LookupRequests.h"

#include "client/service/PageFetch.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"

namespace {

SubM::RawReply rawReply(const HttpSession::Reply& reply) {
  SubM::RawReply raw;
  raw.received = reply.completed && reply.status == 200;
  // The body stays empty unless the reply completed with status 200, so an error page cannot be
  // taken for the document or the picture.
  if (raw.received) raw.body = reply.body;
  raw.problem = reply.problem;
  return raw;
}

}  // namespace

namespace SubM {

QString FileLookUpAddress(const QString& key, const QString& typeWord) {
  return Variable::ClientBase() + QStringLiteral("FileLookUp.asp?name=") + UrlEncode(key) + QStringLiteral("&FType=") +
         typeWord;
}

RawReply FileLookUp(const QString& key, const QString& typeWord) {
  return rawReply(PageFetch::get(FileLookUpAddress(key, typeWord)));
}

QString HeadPicAddress(const QString& sitePath) {
  QString site = Variable::SiteRoot();
  if (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site + sitePath;
}

RawReply HeadPic(const QString& sitePath) {
  return rawReply(PageFetch::getBare(HeadPicAddress(sitePath), HttpSession::kPictureLimitBytes));
}

}  // namespace SubM
