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
  // The service's pages the host channel is given to: ClientBase + "main.asp" and "mywuping.asp".
  static bool hostPage(const QUrl& url);

  // The user pressed a button or a key in the view: that gesture may open one window outside.
  void userGesture() { ++gesture_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& origin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue, QString* result) override;

 private:
  void openOutside(QWebEngineNewWindowRequest& request);
  void installHostScript();
  // Binds the host channel afresh for each load of a host page, and takes it from any other.
  void followChannel(const QUrl& url);
  void dropForeignTransport();

  QWebChannel* channel_;
  bool silent_ = true;
  quint64 gesture_ = 0;
  quint64 gestureUsed_ = 0;
};
