/*
 * Builds the shared web profile at the first request, after the engine setup, and hands out that
 * same object from then on. Its constructor ties in the archive scheme, the cookie mirror and the
 * download refusal, so they are in place before a page can use the profile.
 */
#include "client/ui/web/WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineDownloadRequest>

#include "client/state/Variable.h"
#include "client/ui/web/CookieMirror.h"
#include "client/ui/web/MhtmlSchemeHandler.h"
#include "client/ui/web/WebEngineSetup.h"

WebProfile* WebProfile::instance() {
  static QPointer<WebProfile> profile;
  if (!profile) {
    WebEngineSetup::prepare();
    // Owned by the application, so it outlives every page and goes before the engine does.
    profile = new WebProfile(QCoreApplication::instance());
  }
  return profile;
}

// Given no storage name, Qt makes the profile off the record, so cookies and visited links stay
// off the disk.
WebProfile::WebProfile(QObject* parent) : QWebEngineProfile(parent), archive_(new MhtmlSchemeHandler(this)) {
  setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  installUrlSchemeHandler(WebEngineSetup::kArchiveScheme, archive_);
  new CookieMirror(cookieStore(), this);
  connect(this, &QWebEngineProfile::downloadRequested, this, &WebProfile::refuse);
}

void WebProfile::refuse(QWebEngineDownloadRequest* download) {
  const QUrl url = download->url();
  download->cancel();
  // The query, user info and fragment can carry session data, so the log gets the address without
  // them.
  Variable::WriteLog(QStringLiteral("{WebView.Download} 已拒绝页面发起的下载：") +
                     url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment));
}
