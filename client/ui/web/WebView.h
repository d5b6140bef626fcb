#pragma once

#include <functional>

#include <QHash>
#include <QRect>
#include <QVariant>
#include <QWebEngineView>

#include "client/ui/web/WebDocument.h"

class QWebChannel;
class WebPage;

// The web view the main window embeds: navigation, its place in twips, the shown document and
// the DOM operations the windows use, all on the interface thread. DOM calls run in the page's
// isolated script world and wait for their answer with the event step, for at most 5 s; a
// missing document or element gives nothing, never an error.
class WebView : public QWebEngineView {
  Q_OBJECT
 public:
  explicit WebView(QWidget* parent = nullptr);
  ~WebView() override;

  // Starts loading and returns at once. Web addresses load; the editor page (the program
  // folder's cache/ubb.mht) is served from its archive; other local files are never shown.
  void Navigate(const QString& address);
  void Refresh();

  // While silent (the default) the page never shows a dialog: alerts vanish, questions are
  // answered "no", prompts are cancelled.
  void setSilent(bool silent);
  bool Silent() const;

  // The place inside the container, in twips (15 to a pixel); the container crops the view.
  void setLeft(int twips);
  void setTop(int twips);
  void setWidth(int twips);
  void setHeight(int twips);
  int Left() const { return twips_.x(); }
  int Top() const { return twips_.y(); }
  int Width() const { return twips_.width(); }
  int Height() const { return twips_.height(); }

  // The shown document, or a null one before anything is shown.
  WebDocument Document();

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Longest wait for the page to answer one DOM call.
  static constexpr int kAnswerLimitMs = 5000;

 signals:
  // Each time a page download ends, loaded or not.
  void DownloadComplete();
  // Each time Navigate is asked for another page: whatever was loading is being replaced.
  void Navigating();

 private:
  friend class WebDocument;
  friend class WebElement;
  friend class WebHostBridge;

  // Runs script in the isolated world and waits for its answer; invalid when none came.
  QVariant evaluate(const QString& script);
  qint64 nextKey() { return ++lastKey_; }
  // The text as a script literal.
  static QString quoted(const QString& text);
  void bindHandler(qint64 document, qint64 key, std::function<void()> handler);
  void hostClicked(qint64 key);
  void dropDeadHandlers();
  void applyGeometry();

  WebPage* page_;
  QWebChannel* channel_;
  QRect twips_;
  qint64 lastKey_ = 0;
  struct Handler {
    qint64 document;
    std::function<void()> call;
  };
  QHash<qint64, Handler> handlers_;
};
