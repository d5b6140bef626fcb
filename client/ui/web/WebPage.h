#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebChannel;
class QWebEngineNewWindowRequest;

// The page behind the web view, holding the safe forms: no script dialog while silent, new
// windows go to the system browser, only web addresses and the editor page are shown, and
// the host channel exists only in pages under the service's client address.
class WebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(QWebEngineProfile* profile, QWebChannel* channel, QObject* parent = nullptr);

  void setSilent(bool silent) { silent_ = silent; }
  bool silent() const { return silent_; }

  // True for an address under ClientBase (same scheme, host and port, path below its path).
  static bool underClientBase(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& origin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                        QString* result) override;

 private:
  void openOutside(QWebEngineNewWindowRequest& request);
  void installHostScript();
  // Attaches the host channel for an address under ClientBase, detaches it for any other.
  void followChannel(const QUrl& url);

  QWebChannel* channel_;
  bool silent_ = true;
  bool channelAttached_ = false;
};
