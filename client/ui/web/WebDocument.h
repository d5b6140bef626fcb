#pragma once

#include <QPointer>
#include <QString>

#include "client/ui/web/WebElement.h"

class WebView;

// The document a web view showed when it was asked for: the page's URL and its elements by
// identifier. A null document (none loaded, or the page has moved on) answers nothing.
class WebDocument {
 public:
  WebDocument() = default;

  bool isNull() const { return view_.isNull() || token_ == 0; }

  // The document's full address as the engine gives it; empty when there is no document.
  QString URL() const;
  // True once the document has been read whole (its ready state is "complete"): what it holds
  // then is all it will hold.
  bool complete() const;
  // The element with that identifier, or a null element.
  WebElement getElementById(const QString& id) const;

 private:
  friend class WebView;
  WebDocument(WebView* view, qint64 token) : view_(view), token_(token) {}

  QPointer<WebView> view_;
  qint64 token_ = 0;
};
