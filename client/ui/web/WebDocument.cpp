/*
 * Reads a page by running small scripts in its view. Each script first compares the document
 * token, so a handle kept after navigation gets null, which becomes an empty or false result.
 */
#include "client/ui/web/WebDocument.h"

#include "client/ui/web/WebView.h"

namespace {

// The document's own state in the isolated world; a new document starts without it.
QString checked(qint64 token, const QString& body) {
  // The body goes in last, so percent signs inside it are not taken as placeholders.
  return QStringLiteral("(function(){var v=window.__veltro;if(!v||v.doc!==%1)return null;%2})()").arg(token).arg(body);
}

}  // namespace

QString WebDocument::URL() const {
  if (isNull()) return {};
  const QVariant answer = view_->evaluate(checked(token_, QStringLiteral("return [document.URL];")));
  const QVariantList list = answer.toList();
  return list.isEmpty() ? QString() : list.first().toString();
}

bool WebDocument::complete() const {
  if (isNull()) return false;
  const QVariant answer = view_->evaluate(checked(token_, QStringLiteral("return [document.readyState];")));
  const QVariantList list = answer.toList();
  return !list.isEmpty() && list.first().toString() == QLatin1String("complete");
}

WebElement WebDocument::getElementById(const QString& id) const {
  if (isNull()) return {};
  // The page keeps the element in v.refs under this key, which is how the returned WebElement
  // finds it later.
  const qint64 key = view_->nextKey();
  const QVariant answer = view_->evaluate(
      checked(token_, QStringLiteral("var e=document.getElementById(%1);if(!e)return null;v.refs[%2]=e;return [%2];")
                          .arg(WebView::quoted(id), QString::number(key))));
  if (answer.toList().isEmpty()) return {};
  return WebElement(view_, token_, key);
}
