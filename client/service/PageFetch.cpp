#include "client/service/PageFetch.h"

#include "client/state/Variable.h"

namespace {

QByteArray refererSite() {
  QString site = Variable::SiteRoot();
  if (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site.toUtf8();
}

}  // namespace

namespace PageFetch {

HttpSession::Reply get(const QString& address, qint64 maxBytes) {
  const HttpSession::Headers headers = {
      {"Cache-Control", "no-cache"},
      {"Pragma", "no-cache"},
      {"Referer", refererSite()},
  };
  return HttpSession::instance().get(HttpSession::requestUrl(address), headers, maxBytes);
}

HttpSession::Reply getBare(const QString& address, qint64 maxBytes) {
  return HttpSession::instance().get(HttpSession::requestUrl(address), {}, maxBytes);
}

HttpSession::Reply postForm(const QString& address, const QByteArray& body) {
  // The header names are written as the service's own pages expect them, "CATCH" included; the
  // length is the body's byte count, which the server reads by.
  const HttpSession::Headers headers = {
      {"CATCH-CONTROL", "NO-CACHE"},
      {"CONTENT-TYPE", "application/x-www-form-urlencoded"},
      {"CONTENT-LENGTH", QByteArray::number(body.size())},
  };
  return HttpSession::instance().post(HttpSession::requestUrl(address), body, headers);
}

}  // namespace PageFetch
