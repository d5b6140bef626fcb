/*
 * Routes a file path from a drop or a command line to one receiver callback, through state shared
 * by the whole process. Drops and filesIn() check paths with the same regularFile(); deliver()
 * then calls the receiver, or keeps the path in pending until setReceiver() hands it on. The state
 * has no lock, so these calls belong on one thread.
 */
#include "client/ui/FileHandoff.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace FileHandoff {

namespace {

struct State {
  std::function<void(const QString&)> receiver;
  std::function<void()> raiser;
  QString pending;
};

State& state() {
  static State s;
  return s;
}

QString regularFile(const QString& word) {
  const QUrl url(word);
  const QString path = url.isLocalFile() ? url.toLocalFile() : word;
  const QFileInfo info(path);
  return info.isFile() ? info.absoluteFilePath() : QString();
}

// The one local regular file a drag carries, or "".
QString droppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  return regularFile(urls.first().toLocalFile());
}

class DropFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Returning false passes the event on to the window's own handlers.
        if (droppedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = droppedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        drop->acceptProposedAction();
        deliver({file});
        return true;
      }
      default: return QObject::eventFilter(watched, event);
    }
  }
};

}  // namespace

QStringList filesIn(const QStringList& commandLine) {
  QStringList files;
  for (const QString& word : commandLine) {
    // Options are skipped before the disk is asked, so a file named -a has to be given as ./-a.
    if (word.startsWith(QLatin1Char('-'))) continue;
    if (const QString file = regularFile(word); !file.isEmpty()) files << file;
  }
  return files;
}

void setReceiver(std::function<void(const QString& file)> receiver) {
  State& s = state();
  s.receiver = std::move(receiver);
  if (s.receiver && !s.pending.isEmpty()) {
    // pending is emptied before the call, so the file is handed over once even if the receiver
    // calls back into this namespace.
    const QString file = std::exchange(s.pending, QString());
    s.receiver(file);
  }
}

void setRaiser(std::function<void()> raiser) { state().raiser = std::move(raiser); }

void deliver(const QStringList& files) {
  State& s = state();
  if (files.isEmpty()) {
    if (s.raiser) s.raiser();
    return;
  }
  if (s.receiver) {
    s.receiver(files.first());
  } else {
    // One file waits at most: a second one delivered before there is a receiver replaces the
    // first.
    s.pending = files.first();
    if (s.raiser) s.raiser();
  }
}

void acceptDrops(QWidget* window) {
  window->setAcceptDrops(true);
  // The window is the filter's parent, so the filter is destroyed with it.
  window->installEventFilter(new DropFilter(window));
}

}  // namespace FileHandoff
