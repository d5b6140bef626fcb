/*
 * Builds page addresses by joining paths to the roots that Variable returns, asked for on each
 * call. The fixed site pages go through onSite(), the ones carrying user text encode it first, and
 * memberHome() assembles its URL from parts. The joined paths have no leading slash, so SiteRoot
 * and ClientBase have to end in one.
 */
#include "client/ui/SiteLinks.h"

#include <QHostAddress>

#include "client/service/SubM.h"
#include "client/state/Variable.h"

namespace SiteLinks {

namespace {

QUrl onSite(const char* path) { return address(Variable::SiteRoot() + QLatin1String(path)); }

}  // namespace

// Built addresses are ASCII with their values already percent-encoded; tolerant parsing keeps
// those escapes as they are.
QUrl address(const QString& text) { return QUrl(text, QUrl::TolerantMode); }

QUrl registration() { return onSite("pay/reg.asp"); }
QUrl passwordRecovery() { return onSite("pay/repassword.asp"); }
QUrl shop() { return onSite("pay/shop.asp"); }
QUrl help() { return onSite("soft/help.asp"); }
QUrl storage() { return onSite("pay/umbox.asp"); }
QUrl fileAdmin() { return onSite("pay/useradmin_fileadmin.asp"); }
QUrl albumAdmin() { return onSite("pay/useradmin_special_admin.asp"); }

QUrl album(const QString& loginName) {
  if (loginName.isEmpty()) return {};
  return address(Variable::SiteRoot() + QStringLiteral("user/special-") + SubM::UrlEncode(loginName) +
                 QStringLiteral(".html"));
}

QString MemberDomain() {
  const QString host = QUrl(Variable::SiteRoot()).host();
  const int dot = host.indexOf(QLatin1Char('.'));
  if (dot < 0 || !QHostAddress(host).isNull()) return host;
  return host.mid(dot + 1);
}

QUrl memberHome(const QString& loginName) {
  if (loginName.isEmpty()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(loginName + QLatin1Char('.') + MemberDomain());
  // port() gives -1 when SiteRoot names no port, and setPort(-1) leaves the port out.
  url.setPort(QUrl(Variable::SiteRoot()).port());
  url.setPath(QStringLiteral("/"));
  return url;
}

QUrl search(const QString& text) {
  // Trimming only decides whether there is anything to search for; the text goes to UrlEncode with
  // its outer spaces.
  if (text.trimmed().isEmpty()) return {};
  return address(Variable::SearchRoot() + QStringLiteral("?action=search&key=") + SubM::UrlEncode(text));
}

QUrl advancedSearch() { return address(Variable::SearchRoot()); }

QString goodsPage() { return Variable::ClientBase() + QStringLiteral("mywuping.asp"); }
QString homePage() { return Variable::ClientBase() + QStringLiteral("main.asp"); }

}  // namespace SiteLinks
