#include "client/ui/GoodsBinding.h"

#include <memory>

#include <QTimer>

#include "client/service/SideRequests.h"
#include "client/ui/SiteLinks.h"
#include "client/ui/web/WebDocument.h"
#include "client/ui/web/WebView.h"

namespace {

// The goods handler's view of the page: element contents by identifier.
class WebGoodsPage final : public GoodsPage {
 public:
  explicit WebGoodsPage(WebDocument document) : document_(document) {}

  std::optional<QString> elementContent(const QString& id) override {
    const WebElement element = document_.getElementById(id);
    if (element.isNull()) return std::nullopt;
    return element.innerHTML();
  }
  void setElementContent(const QString& id, const QString& content) override {
    document_.getElementById(id).setInnerHTML(content);
  }

 private:
  WebDocument document_;
};

}  // namespace

namespace GoodsBinding {

int bind(WebView& view) { return bind(view.Document()); }

int bind(const WebDocument& document) {
  if (document.isNull() || document.URL() != SiteLinks::goodsPage()) return 0;
  const WebElement ids = document.getElementById(QStringLiteral("GoodIds"));
  if (ids.isNull()) return 0;

  // The handlers share the page object; it lives as long as the page keeps any of them.
  const auto page = std::make_shared<WebGoodsPage>(document);
  int bound = 0;
  for (const QString& entry : ids.innerHTML().split(QLatin1Char(','))) {
    bool ok = false;
    const qint32 id = entry.trimmed().toInt(&ok);
    if (!ok || id == 0) continue;
    const WebElement button = document.getElementById(QStringLiteral("sy") + QString::number(id));
    if (button.isNull()) continue;
    // The handler reads and writes the page; the page answers only once the host call that
    // brought the click has returned, so the handler runs right after it.
    button.setOnclick([page, id] {
      QTimer::singleShot(0, [page, id] {
        usegood good;
        good.GoodID = id;
        good.doc = page.get();
        good();
      });
    });
    ++bound;
  }
  const WebElement info = document.getElementById(QStringLiteral("InfoPanel"));
  info.setStyle(QStringLiteral("visibility"), QStringLiteral("hidden"));
  info.setStyle(QStringLiteral("display"), QStringLiteral("none"));
  return bound;
}

}  // namespace GoodsBinding
