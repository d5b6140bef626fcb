#pragma once

#include <QObject>
#include <QString>

class WebView;

// The one object a trusted page's isolated world can call: it reports a click on an element
// that the host gave a handler.
class WebHostBridge : public QObject {
  Q_OBJECT
 public:
  explicit WebHostBridge(WebView* view);

  Q_INVOKABLE void click(const QString& key);

 private:
  WebView* view_;
};
