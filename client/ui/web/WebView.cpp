/*
 * Embeds a web page and lets synchronous code work with it. Navigate filters addresses and starts
 * the load; when that ends, handlers of replaced documents are dropped and DownloadComplete is
 * emitted. DOM work goes through evaluate, which runs a script and steps events until the answer
 * comes, so other code can run, and even delete the view, during such a call. Document tokens and
 * handler keys come from one counter, and a page's click travels back by key through the bridge to
 * hostClicked.
 */
#include "client/ui/web/WebView.h"

#include <memory>

#include <QChildEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScript>

#include "client/state/Variable.h"
#include "client/ui/web/MhtmlSchemeHandler.h"
#include "client/ui/web/WebHostBridge.h"
#include "client/ui/web/WebPage.h"
#include "client/ui/web/WebProfile.h"
#include "client/ui/WindowWork.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"

namespace {

constexpr double kTwipsPerPixel = 15.0;

bool isLocalPath(const QString& address) {
  return address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1Char('\\')) ||
         address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString localFile(const QString& address) {
  if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return QUrl(address).toLocalFile();
  QString path = address;
  return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

}  // namespace

WebView::WebView(QWidget* parent) : QWebEngineView(parent), page_(nullptr), channel_(new QWebChannel(this)) {
  // The name must match channel.objects.host in the script that WebPage injects.
  channel_->registerObject(QStringLiteral("host"), new WebHostBridge(this));
  page_ = new WebPage(WebProfile::instance(), channel_, this);
  setPage(page_);
  // The engine's input widget comes as a child; the user's presses in it are the gestures that
  // may open a window outside.
  installEventFilter(this);
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
    // With handlers bound, this waits for the page's answer, so DownloadComplete can come
    // noticeably later than the end of the load.
    dropDeadHandlers();
    emit DownloadComplete();
  });
}

WebView::~WebView() = default;

bool WebView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      // Children are filtered as well, so their own ChildAdded events arrive here and deeper
      // widgets get the filter too.
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
        child->installEventFilter(this);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      // Qt passes a press that a child ignores up to its parent; skipping the view's own events
      // keeps that press from counting here again.
      if (watched != this) page_->userGesture();
      break;
    default: break;
  }
  return QWebEngineView::eventFilter(watched, event);
}

void WebView::Navigate(const QString& address) {
  emit Navigating();
  if (isLocalPath(address)) {
    // Canonical paths resolve links and "..", so different spellings of the editor file compare
    // equal. A missing file gives an empty path, and without the isEmpty test two missing files
    // would match.
    const QString wanted = QFileInfo(localFile(address)).canonicalFilePath();
    const QString editor = QFileInfo(Paths::dataPath(QStringLiteral("cache/ubb.mht"))).canonicalFilePath();
    const QUrl served =
        !wanted.isEmpty() && wanted == editor ? WebProfile::instance()->archive()->serve(editor) : QUrl();
    if (served.isEmpty()) {
      Variable::WriteLog(QStringLiteral("{WebView.Navigate()} 不显示本地文件：") + address);
      return;
    }
    load(served);
    return;
  }
  const QUrl url(address);
  const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
  if (!web && url != QUrl(QStringLiteral("about:blank"))) {
    Variable::WriteLog(QStringLiteral("{WebView.Navigate()} 不支持的地址：") + address);
    return;
  }
  load(url);
}

void WebView::Refresh() { reload(); }

void WebView::setSilent(bool silent) { page_->setSilent(silent); }

bool WebView::Silent() const { return page_->silent(); }

void WebView::setLeft(int twips) {
  // moveLeft keeps the width, whereas QRect::setLeft would hold the right edge and change it; the
  // same goes for moveTop and the height.
  twips_.moveLeft(twips);
  applyGeometry();
}

void WebView::setTop(int twips) {
  twips_.moveTop(twips);
  applyGeometry();
}

void WebView::setWidth(int twips) {
  twips_.setWidth(twips);
  applyGeometry();
}

void WebView::setHeight(int twips) {
  twips_.setHeight(twips);
  applyGeometry();
}

// Pixels are derived from the stored twips on each change, so rounding never builds up: 100 twips
// give 6.67, shown as 7 pixels, while Left() still returns 100.
void WebView::applyGeometry() {
  const auto px = [](int twips) { return qRound(twips / kTwipsPerPixel); };
  setGeometry(px(twips_.x()), px(twips_.y()), px(twips_.width()), px(twips_.height()));
}

WebDocument WebView::Document() {
  if (url().isEmpty()) return {};
  // The new token counts only if the page has none yet. A first call may store 1; a second draws
  // 2, but the page still answers 1, so both results name the same document. A new page starts
  // without the object and takes a fresh token.
  const qint64 token = nextKey();
  const QVariantList answer = evaluate(QStringLiteral("(function(){if(!document.documentElement)return null;"
                                                      "if(!window.__veltro)window.__veltro={doc:%1,refs:{}};"
                                                      "return [window.__veltro.doc];})()")
                                           .arg(token))
                                  .toList();
  if (answer.isEmpty()) return {};
  return WebDocument(this, answer.first().toLongLong());
}

QVariant WebView::evaluate(const QString& script) {
  struct Answer {
    bool arrived = false;
    QVariant value;
  };
  // Shared with the callback, because an answer can arrive after the wait has ended and this call
  // has returned.
  auto answer = std::make_shared<Answer>();
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
    answer->arrived = true;
    answer->value = value;
  });
  const WindowWork waiting;
  QPointer<WebView> alive(this);
  QElapsedTimer waited;
  waited.start();
  while (!answer->arrived && waited.elapsed() < kAnswerLimitMs) {
    EventWait::step();
    // The event step may have deleted the view; from then on no member may be touched.
    if (!alive) return {};
  }
  return answer->value;
}

QString WebView::quoted(const QString& text) {
  // JSON does the escaping, and the array is only a wrapper whose brackets are cut off again: a"b
  // becomes ["a\"b"] and then "a\"b", quotes included.
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
  // Line and paragraph separators end a line inside an older script literal.
  literal.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
  return literal;
}

void WebView::bindHandler(qint64 document, qint64 key, std::function<void()> handler) {
  handlers_.insert(key, Handler{document, std::move(handler)});
}

void WebView::hostClicked(qint64 key) {
  // Checked again at the time of the click, since the view may have moved to another page after
  // the handler was bound.
  if (!WebPage::hostPage(page_->url())) return;
  const auto it = handlers_.constFind(key);
  if (it == handlers_.constEnd()) return;
  const std::function<void()> call = it->call;  // the handler may navigate and drop itself
  const WindowWork working;
  call();
}

void WebView::dropDeadHandlers() {
  if (handlers_.isEmpty()) return;
  const QVariantList answer = evaluate(QStringLiteral("window.__veltro?[window.__veltro.doc]:[0]")).toList();
  // nextKey starts at 1, so 0 is no document's token: a page without one, or no answer in time,
  // clears the handlers of all earlier documents.
  const qint64 current = answer.isEmpty() ? 0 : answer.first().toLongLong();
  for (auto it = handlers_.begin(); it != handlers_.end();) {
    it = it->document == current ? std::next(it) : handlers_.erase(it);
  }
}
