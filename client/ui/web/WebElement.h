#pragma once

#include <functional>

#include <QPointer>
#include <QString>

class WebView;

// One element of a shown document, found by identifier. Every call on a null element, or on one
// whose document is gone, does nothing and reads the empty text.
class WebElement {
 public:
  WebElement() = default;

  bool isNull() const { return view_.isNull() || key_ == 0; }

  // The content as markup. A text area gives and takes its current value (what the user typed),
  // since its markup is only the text it started with.
  QString innerHTML() const;
  void setInnerHTML(const QString& html) const;
  // The content as plain text; a text area's (or input's) value.
  QString innerText() const;
  void setInnerText(const QString& text) const;
  // Runs the element's click action, as a user's click would.
  void click() const;
  // Sets one property of the element's inline style, e.g. ("display", "none").
  void setStyle(const QString& property, const QString& value) const;
  // A later click on the element calls handler. Only pages under ClientBase get handlers; it
  // lives as long as the page does.
  void setOnclick(std::function<void()> handler) const;

 private:
  friend class WebDocument;
  WebElement(WebView* view, qint64 document, qint64 key) : view_(view), document_(document), key_(key) {}
  // Runs body with the element as "e"; the answer of "return" comes back, nothing when the
  // element is gone.
  QString run(const QString& body) const;

  QPointer<WebView> view_;
  qint64 document_ = 0;
  qint64 key_ = 0;
};
