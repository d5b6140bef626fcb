#include "client/ui/WindowStyle.h"

#include <cmath>

#include <QEvent>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "client/ui/skin/VbColor.h"

namespace {

// The helpers are found again by name (they carry no meta-object of their own).
const QString kDropShadowName = QStringLiteral("dropShadow");
const QString kColourKeyName = QStringLiteral("colourKey");

// The shadow: a soft falloff of kRadius pixels around the window moved by kOffset, at most
// kAlpha of black. Small and low, as a popup's shadow on a calm desktop.
constexpr int kRadius = 7;
constexpr QPoint kOffset(2, 3);
constexpr double kAlpha = 70.0;

// Coverage of the shadow at a point `d` pixels outside the shadow's rectangle.
double falloff(double d) {
  if (d <= 0) return 1.0;
  if (d >= kRadius) return 0.0;
  const double t = 1.0 - d / kRadius;
  return t * t;
}

// The shadow of a window of `size`, in an image of the size plus kRadius on every side.
QImage shadowImage(const QSize& size, qreal dpr) {
  const QSize outer = size + QSize(2 * kRadius, 2 * kRadius);
  QImage image((QSizeF(outer) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  const double left = kRadius, top = kRadius, right = kRadius + size.width(), bottom = kRadius + size.height();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double py = (y + 0.5) / dpr;
    const double dy = py < top ? top - py : (py > bottom ? py - bottom : 0.0);
    for (int x = 0; x < image.width(); ++x) {
      const double px = (x + 0.5) / dpr;
      const double dx = px < left ? left - px : (px > right ? px - right : 0.0);
      const int a = int(kAlpha * falloff(std::sqrt(dx * dx + dy * dy)) + 0.5);
      line[x] = qRgba(0, 0, 0, a);
    }
  }
  return image;
}

// The companion window that shows the shadow. It lies around the window and is cut out where
// the window is, so stacking never matters; clicks and focus go through it.
class DropShadowWindow final : public QWidget {
 public:
  explicit DropShadowWindow(QWidget* form)
      : QWidget(form, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
        form_(form) {
    setObjectName(kDropShadowName);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // After a move the snapshot behind is taken again once the windows beneath have redrawn.
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, [this] {
      if (form_->isVisible()) appear();
    });
    form->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != form_) return false;
    switch (event->type()) {
      // Sent before the window maps, so the snapshot holds what lies behind it.
      case QEvent::Show: appear(); break;
      case QEvent::Hide:
        settle_.stop();
        hide();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (isVisible()) {
          hide();
          settle_.start();
        }
        break;
      default: break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), picture_);
  }

 private:
  void appear() {
    const QRect frame = form_->frameGeometry();
    if (frame.isEmpty()) return;
    const QRect area = frame.translated(kOffset).adjusted(-kRadius, -kRadius, kRadius, kRadius);
    QScreen* screen = form_->screen();
    const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
    picture_ = QImage((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(dpr);
    picture_.fill(Qt::transparent);
    {
      QPainter painter(&picture_);
      // Without a compositing manager translucent pixels would show black, so the shadow is
      // laid over a snapshot of the screen behind; where no snapshot is possible it stays
      // translucent for the compositor.
      if (screen) {
        const QPoint at = area.topLeft() - screen->geometry().topLeft();
        const QPixmap behind = screen->grabWindow(0, at.x(), at.y(), area.width(), area.height());
        if (!behind.isNull()) painter.drawPixmap(QRect(QPoint(0, 0), area.size()), behind);
      }
      painter.drawImage(QPoint(0, 0), shadowImage(frame.size(), dpr));
    }
    setGeometry(area);
    setMask(QRegion(rect()) - QRegion(QRect(frame.topLeft() - area.topLeft(), frame.size())));
    show();
    update();
  }

  QWidget* form_;
  QTimer settle_;
  QImage picture_;
};

// Keeps a window's mask equal to its drawing minus the key colour: after every repaint of
// the window the drawing is rendered once more and the key pixels are cut out.
class ColourKey final : public QObject {
 public:
  explicit ColourKey(QWidget* form) : QObject(form), form_(form) {
    setObjectName(kColourKeyName);
    refresh_.setSingleShot(true);
    refresh_.setInterval(0);
    connect(&refresh_, &QTimer::timeout, this, &ColourKey::applyMask);
    form->installEventFilter(this);
  }

  void setKey(QRgb key) {
    key_ = key & 0xFFFFFFu;
    applyMask();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        // Repaints of the window and of any child end in an update request to the native
        // window, which exists from the first show on.
        if (QWindow* native = form_->windowHandle(); native && native != native_) {
          native_ = native;
          native->installEventFilter(this);
        }
        refresh_.start();
        break;
      case QEvent::UpdateRequest:
      case QEvent::Resize: refresh_.start(); break;
      default: break;
    }
    Q_UNUSED(watched);
    return false;
  }

 private:
  void applyMask() {
    const QSize size = form_->size();
    // The shape goes to the native window: a widget mask would also clip the drawing that
    // the next shape is read from, so a cut-out part could never come back.
    QWindow* native = form_->windowHandle();
    if (size.isEmpty() || !native) return;
    // The shape is in logical pixels, so the drawing is rendered at one pixel per pixel.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(~key_ & 0xFFFFFFu));
    form_->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QList<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      int x = 0;
      while (x < image.width()) {
        while (x < image.width() && (line[x] & 0xFFFFFFu) == key_) ++x;
        const int start = x;
        while (x < image.width() && (line[x] & 0xFFFFFFu) != key_) ++x;
        if (x > start) runs.append(QRect(start, y, x - start, 1));
      }
    }
    QRegion shape;
    shape.setRects(runs.constData(), int(runs.size()));
    if (runs.isEmpty()) {
      shape = QRegion(-1, -1, 1, 1);  // all key colour: a shape that leaves nothing inside
    } else if (shape == QRegion(form_->rect())) {
      shape = QRegion();  // nothing to cut out
    }
    if (shape != native->mask()) native->setMask(shape);
  }

  QWidget* form_;
  QPointer<QWindow> native_;
  QRgb key_ = 0;
  QTimer refresh_;
};

}  // namespace

void SetDropShadow(QWidget* form) {
  if (!form || form->findChild<QWidget*>(kDropShadowName, Qt::FindDirectChildrenOnly)) return;
  new DropShadowWindow(form);
}

void SetTransparent(QWidget* form, qint16 alpha, quint32 colour) {
  if (!form || quint16(alpha) >= 256) return;
  if (!(form->windowFlags() & Qt::FramelessWindowHint)) {
    const bool shown = form->isVisible();
    form->setWindowFlag(Qt::FramelessWindowHint);
    if (shown) form->show();
  }
  auto* key = static_cast<ColourKey*>(form->findChild<QObject*>(kColourKeyName, Qt::FindDirectChildrenOnly));
  if (!key) key = new ColourKey(form);
  key->setKey(VbColor::toColor(colour).rgb());
  if (alpha != 0) form->setWindowOpacity(alpha / 255.0);
}
