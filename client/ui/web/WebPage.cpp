#include "client/ui/web/WebPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "client/state/Variable.h"
#include "client/ui/web/WebEngineSetup.h"

namespace {

bool isWebAddress(const QUrl& url) {
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Gives the page's isolated world a way to call the host. Each click opens the channel afresh
// over the transport the page has now: the transport comes and goes with the page's address, and
// a channel opened over an earlier one would call into nothing. A page without the transport
// gets no host at all.
constexpr char kHostBootstrap[] = R"JS(
window.__veltroClick = function (key) {
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) { channel.objects.host.click(key); });
};
)JS";

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QWebChannel* channel, QObject* parent)
    : QWebEnginePage(profile, parent), channel_(channel) {
  connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::openOutside);
  // A navigation that replaced nothing (a refused download, an empty reply) took the channel from
  // the page that stays; it gets it back.
  connect(this, &QWebEnginePage::loadFinished, this, [this] {
    followChannel(url());
    dropForeignTransport();
  });
  installHostScript();
}

void WebPage::installHostScript() {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) return;
  QWebEngineScript script;
  script.setName(QStringLiteral("veltro-host"));
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QString::fromUtf8(library.readAll()) + QString::fromLatin1(kHostBootstrap));
  scripts().insert(script);
}

bool WebPage::underClientBase(const QUrl& url) {
  const QUrl base(Variable::ClientBase());
  if (!base.isValid() || !isWebAddress(url)) return false;
  const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
  return url.scheme() == base.scheme() && url.host() == base.host() &&
         url.port(defaultPort) == base.port(defaultPort) && url.path().startsWith(base.path());
}

bool WebPage::hostPage(const QUrl& url) {
  if (!underClientBase(url)) return false;
  const QString page = url.path().mid(QUrl(Variable::ClientBase()).path().size());
  return page == QLatin1String("main.asp") || page == QLatin1String("mywuping.asp");
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  const QString scheme = url.scheme();
  const bool allowed = isWebAddress(url) || url == QUrl(QStringLiteral("about:blank")) ||
                       scheme == QLatin1String(WebEngineSetup::kArchiveScheme) ||
                       (!isMainFrame && scheme == QLatin1String("data"));
  if (!allowed) return false;  // local files and every other scheme stay unshown
  // The channel follows the document from its start: only the service's pages reach the host.
  if (isMainFrame) followChannel(url);
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void WebPage::followChannel(const QUrl& url) {
  // Set anew on every load: a channel kept from an earlier page is not the new document's.
  setWebChannel(nullptr, QWebEngineScript::ApplicationWorld);
  if (hostPage(url)) setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
}

void WebPage::dropForeignTransport() {
  // A page loaded in a new renderer can still receive the transport of the page before it.
  if (!hostPage(url())) runJavaScript(QStringLiteral("delete window.qt;"), QWebEngineScript::ApplicationWorld);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
  return nullptr;  // newWindowRequested follows and sends the address to the system browser
}

void WebPage::openOutside(QWebEngineNewWindowRequest& request) {
  // Only what the user asked for by a click or a key, one window for each, and only the web.
  if (!request.isUserInitiated() || gesture_ == gestureUsed_) return;
  const QUrl url = request.requestedUrl();
  if (!isWebAddress(url)) return;
  gestureUsed_ = gesture_;
  QDesktopServices::openUrl(url);
}

void WebPage::javaScriptAlert(const QUrl& origin, const QString& msg) {
  if (!silent_) QWebEnginePage::javaScriptAlert(origin, msg);
}

bool WebPage::javaScriptConfirm(const QUrl& origin, const QString& msg) {
  if (!silent_) return QWebEnginePage::javaScriptConfirm(origin, msg);
  // The engine asks a page's "leave this page?" question through here too; leaving must go on,
  // or a page could hold the view. Every question the page asks itself is answered "no".
  static const QString leaving = QCoreApplication::translate(
      "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
  return msg == leaving;
}

bool WebPage::javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue, QString* result) {
  if (!silent_) return QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
  return false;
}
