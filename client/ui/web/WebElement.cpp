#include "client/ui/web/WebElement.h"

#include <QVariant>

#include "client/ui/web/WebPage.h"
#include "client/ui/web/WebView.h"

namespace {

// Text areas and inputs keep what the user typed in their value, not in their markup.
constexpr char kHasValue[] = "(e.tagName==='TEXTAREA'||e.tagName==='INPUT')";

}  // namespace

QString WebElement::run(const QString& body) const {
  if (isNull()) return {};
  const QVariant answer =
      view_->evaluate(QStringLiteral("(function(){var v=window.__veltro;var e=v&&v.refs[%1];if(!e)return null;%2})()")
                          .arg(key_)
                          .arg(body));
  const QVariantList list = answer.toList();
  return list.isEmpty() ? QString() : list.first().toString();
}

QString WebElement::innerHTML() const {
  return run(QStringLiteral("return [%1?e.value:e.innerHTML];").arg(QLatin1String(kHasValue)));
}

void WebElement::setInnerHTML(const QString& html) const {
  run(QStringLiteral("var t=%1;if(%2)e.value=t;else e.innerHTML=t;return [];")
          .arg(WebView::quoted(html), QLatin1String(kHasValue)));
}

QString WebElement::innerText() const {
  return run(QStringLiteral("return [%1?e.value:e.innerText];").arg(QLatin1String(kHasValue)));
}

void WebElement::setInnerText(const QString& text) const {
  // The page hears of the new text as of the user's typing.
  run(QStringLiteral("var t=%1;if(%2)e.value=t;else e.innerText=t;"
                     "e.dispatchEvent(new Event('input',{bubbles:true}));return [];")
          .arg(WebView::quoted(text), QLatin1String(kHasValue)));
}

void WebElement::click() const { run(QStringLiteral("e.click();return [];")); }

void WebElement::setStyle(const QString& property, const QString& value) const {
  run(QStringLiteral("e.style[%1]=%2;return [];").arg(WebView::quoted(property), WebView::quoted(value)));
}

void WebElement::setOnclick(std::function<void()> handler) const {
  if (isNull() || !handler || !WebPage::hostPage(view_->page()->url())) return;
  const qint64 handlerKey = view_->nextKey();
  // The page answers only when it has the host channel, that is when it lies under ClientBase.
  const QString answer =
      run(QStringLiteral("if(typeof window.__veltroClick!=='function'||typeof qt==='undefined')return null;"
                         "e.onclick=function(){window.__veltroClick('%1');};return ['bound'];")
              .arg(handlerKey));
  if (answer == QLatin1String("bound")) view_->bindHandler(document_, handlerKey, std::move(handler));
}
