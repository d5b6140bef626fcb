/*
 * Shows the toolkit's widgets in one fixed-size window, built from a process-wide list of titled
 * builder functions. The constructor runs each builder once, wraps the result in a titled panel
 * and stacks the panels in a scroll area between a painted banner and a status label. Widgets
 * don't hold a pointer to the gallery: report() finds it through the widget's top-level window,
 * updates the status label and emits reported(). States that depend on a finished window, such as
 * focus and held buttons, are set from zero-delay timers after construction.
 */
#include "client/ui/Gallery.h"

#include <tuple>
#include <utility>

#include <QCoreApplication>
#include <QDirIterator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "client/ui/GalleryPopups.h"
#include "client/ui/Button.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/VbColor.h"

namespace {

// The constructor's layout and paintEvent() both use these two heights; the banner and the status
// hairline are painted at places the layout has to leave for them.
constexpr int kBannerHeight = 72;
constexpr int kStatusHeight = 26;
const QString kBanner = QStringLiteral(":/skin/gallery/banner.svg");
// Notes and column heads: the hairline's colour, darker, so they stay behind the pieces.
const QColor kMuted = Palette::kHairline.darker(160);

QFont songFont(double points, bool bold = false) {
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// The colour goes into a copy of the label's palette, so its other roles keep what they had.
QLabel* label(const QString& text, QWidget* parent, const QColor& colour = Palette::kDarkGreen, bool bold = false) {
  auto* l = new QLabel(text, parent);
  l->setFont(songFont(9, bold));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

// A cream panel with a hairline border, small rounded corners and a soft shade inside the top.
class Panel : public QWidget {
 public:
  explicit Panel(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the box is moved in by half a pixel to keep the border
    // sharp and unclipped: a panel 100 wide gets its edges at 0.5 and 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Palette::kHairline, 1));
    p.setBrush(Palette::kCream);
    p.drawRoundedRect(box, 3, 3);
    // The shade fades out at y = 7 and the gradient stays cream beyond its end, so the band drawn
    // below, which reaches to y = 9, merges into the panel without an edge.
    QLinearGradient shade(0, 1, 0, 7);
    shade.setColorAt(0, Palette::kShade);
    shade.setColorAt(1, Palette::kCream);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(1, 1, width() - 2, 8), 2, 2);
  }
};

// A section: its title over a panel that holds what the builder made.
QWidget* sectionFrame(const Gallery::Section& section, QWidget* parent) {
  auto* frame = new QWidget(parent);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* title = label(section.title, frame, Palette::kTeal, true);
  // Replaces the 9-point font that label() has just set.
  title->setFont(songFont(10.5, true));
  column->addWidget(title);
  auto* panel = new Panel(frame);
  auto* inside = new QVBoxLayout(panel);
  inside->setContentsMargins(14, 12, 14, 12);
  // The builder runs here, while the gallery is still under construction and not yet shown.
  inside->addWidget(section.build(panel));
  column->addWidget(panel);
  return frame;
}

// A button set up as the forms set theirs, reporting its clicks to the gallery.
Button* demoButton(QWidget* parent, int type, int scheme, const QString& caption, QSize size, const QFont& font) {
  auto* b = new Button(parent);
  b->setFontProperty(font);
  b->setButtonType(type);
  b->setColorScheme(scheme);
  // Scheme 2 is the one that gets explicit colours: cream behind, and 0, which is black, for the
  // text. Buttons in schemes 1 and 3 keep the colours they start with.
  if (scheme == 2) {
    b->setBackColor(VbColor::fromColor(Palette::kCream));
    b->setForeColor(0);
  }
  b->setCaption(caption);
  b->setFixedSize(size);
  // The caption and the gallery are both looked up at the click, so the button can be connected
  // before it sits in a finished window. Naming b as the context ends the connection with the
  // button.
  QObject::connect(b, &Button::Click, b, [b] { Gallery::report(b, QStringLiteral("Click: ") + b->Caption()); });
  return b;
}

// Shows a button held down, as it looks while the left button is pressed on it.
void holdDown(Button* b) {
  // No release follows this press, which is what leaves the button down. The point (2, 2) lies
  // inside the button, and sendEvent() returns after the press is handled, so the event can live
  // on the stack.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(b, &press);
}

QWidget* loginPanelRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(label(QStringLiteral("登录面板"), row), 0);
  h->addSpacing(16);
  // Naming the type in the first entry fixes the element type of the list; the bare braces after
  // it convert to the same tuple.
  for (auto [caption, font, size] : {std::tuple{QStringLiteral("登 陆"), songFont(10.5, true), QSize(75, 25)},
                                     {QStringLiteral("立即注册"), songFont(9), QSize(64, 21)},
                                     {QStringLiteral("找回密码"), songFont(9), QSize(64, 21)}}) {
    Button* b = demoButton(row, 7, 2, caption, size, font);
    b->setShowFocusRect(false);
    h->addWidget(b, 0, Qt::AlignVCenter);
  }
  h->addSpacing(16);
  h->addWidget(label(QStringLiteral("样式 7 · 配色 2 · 米色底、黑字，不画焦点框"), row, kMuted), 1);
  return row;
}

// Every style in every colour scheme, up, held down and disabled.
QWidget* styleGrid(QWidget* parent) {
  auto* grid = new QWidget(parent);
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(6);
  const QStringList schemes{QStringLiteral("配色 1 · 系统"), QStringLiteral("配色 2 · 米色"),
                            QStringLiteral("配色 3 · 银灰")};
  const QStringList states{QStringLiteral("弹起"), QStringLiteral("按下"), QStringLiteral("禁用")};
  for (int s = 0; s < 3; ++s) {
    // Each scheme takes three state columns and a spacer: they start at columns 1, 5 and 9, with
    // column 0 kept for the style names.
    const int col = 1 + s * 4;
    g->addWidget(label(schemes[s], grid, Palette::kDarkGreen, true), 0, col, 1, 3, Qt::AlignHCenter);
    for (int k = 0; k < 3; ++k) g->addWidget(label(states[k], grid, kMuted), 1, col + k, Qt::AlignHCenter);
    // Columns 4 and 8 are the gaps between schemes; nothing follows the last scheme, so it gets
    // none.
    if (s < 2) g->setColumnMinimumWidth(col + 3, 10);
  }
  // Rows 0 and 1 hold the scheme and state heads, so style 1 lands in row 2 and style 7 in row 8.
  for (int type = 1; type <= 7; ++type) {
    g->addWidget(label(QStringLiteral("样式 %1").arg(type), grid), 1 + type, 0);
    for (int s = 0; s < 3; ++s) {
      for (int k = 0; k < 3; ++k) {
        Button* b = demoButton(grid, type, s + 1, QStringLiteral("确定"), QSize(72, 23), songFont(9));
        // Once shown: showing lays the button out, which draws it up again.
        if (k == 1) QTimer::singleShot(0, b, [b] { holdDown(b); });
        // k follows the order of states: 0 stays as built, 1 is held down, 2 is disabled.
        if (k == 2) b->setEnabledProperty(false);
        // For style 3 in the second scheme (s = 1), disabled (k = 2), this gives row 4, column 7.
        g->addWidget(b, 1 + type, 1 + s * 4 + k);
      }
    }
  }
  return grid;
}

QWidget* focusRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(label(QStringLiteral("焦点与访问键"), row), 0);
  h->addSpacing(4);
  Button* ok = demoButton(row, 2, 1, QStringLiteral("确定(&O)"), QSize(80, 25), songFont(9));
  ok->setDisplayAsDefault(true);
  h->addWidget(ok);
  h->addWidget(demoButton(row, 7, 2, QStringLiteral("取消(&C)"), QSize(80, 25), songFont(9)));
  // The doubled && stands for a literal ampersand, and the single & before S marks the access key,
  // in the usual caption notation.
  h->addWidget(demoButton(row, 4, 3, QStringLiteral("保存 && 关闭(&S)"), QSize(110, 25), songFont(9)));
  h->addWidget(demoButton(row, 5, 2, QStringLiteral("重试(&R)"), QSize(80, 25), songFont(9)));
  h->addSpacing(12);
  h->addWidget(label(QStringLiteral("Tab 与方向键移动焦点；空格或 Alt+O、C、S、R 按下"), row, kMuted), 1);
  // The first one starts with the focus, so its dotted frame shows; once the gallery is built,
  // since moving the rows into the scroll area would drop it.
  QTimer::singleShot(0, ok, [ok] { ok->setFocus(); });
  return row;
}

QWidget* buttonSection(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(14);
  v->addWidget(loginPanelRow(box));
  v->addWidget(styleGrid(box));
  v->addWidget(focusRow(box));
  return box;
}

// The skin's colours and every picture in the skin's resources, at their own size.
QWidget* skinSection(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(10);
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(14);
  for (auto [name, colour] : {std::pair{QStringLiteral("青蓝"), Palette::kTeal},
                              {QStringLiteral("米色"), Palette::kCream},
                              {QStringLiteral("墨绿"), Palette::kDarkGreen},
                              {QStringLiteral("淡绿"), Palette::kPaleGreen},
                              {QStringLiteral("细线"), Palette::kHairline}}) {
    auto* chip = new QLabel(box);
    chip->setFixedSize(22, 22);
    chip->setStyleSheet(QStringLiteral("background:%1; border:1px solid %2; border-radius:3px;")
                            .arg(colour.name(), Palette::kHairline.name()));
    swatches->addWidget(chip);
    // The colour is padded to six hex digits behind a fixed &H00, making the eight-digit Visual
    // Basic form: a value of 0x1A2B reads &H00001A2B. toUpper() is there because arg() writes hex
    // digits in lower case.
    swatches->addWidget(
        label(QStringLiteral("%1  &H00%2").arg(name).arg(VbColor::fromColor(colour), 6, 16, QLatin1Char('0')).toUpper(),
              box));
  }
  swatches->addStretch(1);
  v->addLayout(swatches);
  // The pictures are found by walking the resources, subfolders included, so a new .svg under
  // :/skin appears here without a change to this code.
  QDirIterator it(QStringLiteral(":/skin"), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
  QStringList pictures;
  while (it.hasNext()) pictures << it.next();
  // QDirIterator promises no order; sorting by path keeps the list the same from run to run.
  pictures.sort();
  for (const QString& path : pictures) {
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(box);
    const QSize natural = SkinPicture::naturalSize(path);
    // Of the 960 px window, 40 go to the column's margins and 28 to the panel's, leaving 892; a
    // limit of 860 also leaves room for the scroll bar. A picture of 1720 × 100 is shown at 860 ×
    // 50, while its caption still gives the natural size.
    const QSize shown = natural.width() > 860 ? natural.scaled(860, natural.height(), Qt::KeepAspectRatio) : natural;
    picture->setPixmap(SkinPicture::pixmapFor(box, path, shown));
    row->addWidget(picture);
    row->addStretch(1);
    v->addLayout(row);
    v->addWidget(
        label(QStringLiteral("%1  (%2 × %3)").arg(path).arg(natural.width()).arg(natural.height()), box, kMuted));
  }
  return box;
}

}  // namespace

// The list is created on the first call and handed out by reference, so addSection() changes the
// one that the constructor reads. Adding a section may move the elements, so don't keep a
// reference to one across it.
std::vector<Gallery::Section>& Gallery::sections() {
  // One line per piece of the toolkit.
  static std::vector<Section> list{
      {QStringLiteral("按钮 Button"), &buttonSection},
      {QStringLiteral("弹出窗口 菜单、提示与对话框"), &galleryPopupsSection},
      {QStringLiteral("皮肤 配色与图片"), &skinSection},
  };
  return list;
}

// Goes through sections(), so the built-in entries are in place first and added ones follow them.
// A gallery that already exists doesn't pick the addition up.
void Gallery::addSection(QString title, Builder build) { sections().push_back({std::move(title), std::move(build)}); }

Gallery::Gallery(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("VELTRO 控件一览"));
  setFixedSize(kWidth, kHeight);
  setFont(songFont(9));
  QPalette page = palette();
  // Child widgets inherit this palette, so one that fills its own background matches the page
  // colour painted in paintEvent().
  page.setColor(QPalette::Window, Palette::kPage);
  setPalette(page);

  auto* outer = new QVBoxLayout(this);
  // The top margin keeps the layout off the banner, which is painted on the window and is not a
  // widget.
  outer->setContentsMargins(0, kBannerHeight, 0, 0);
  outer->setSpacing(0);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(18);
  for (const Section& section : sections()) column->addWidget(sectionFrame(section, content));
  // Takes up spare height, so that a short list stays at the top instead of being spread out.
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  // status_ is set after the builders have run, so a builder must not call report() while it
  // builds, only from later events such as clicks.
  status_ = label(QStringLiteral("就绪"), this);
  status_->setFixedHeight(kStatusHeight);
  status_->setContentsMargins(20, 0, 20, 0);
  // A label doesn't fill its background by default; without this the cream set below would not
  // show.
  status_->setAutoFillBackground(true);
  QPalette bar = status_->palette();
  bar.setColor(QPalette::Window, Palette::kCream);
  status_->setPalette(bar);
  outer->addWidget(status_);
}

// A null piece, or one whose top-level window is not a Gallery, is ignored, so demo widgets can
// call this wherever they are placed.
void Gallery::report(const QWidget* piece, const QString& text) {
  auto* gallery = piece ? qobject_cast<Gallery*>(piece->window()) : nullptr;
  if (!gallery) return;
  // The label changes before the signal goes out, so a slot connected to reported() already finds
  // the new text there.
  gallery->status_->setText(text);
  emit gallery->reported(text);
}

void Gallery::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Palette::kPage);
  SkinPicture::paint(p, QRectF(0, 0, kWidth, kBannerHeight), kBanner);
  // A hairline over the status line.
  p.fillRect(QRect(0, height() - kStatusHeight - 1, width(), 1), Palette::kHairline);
}

void Gallery::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opened to be looked at and tried: it takes the keyboard, so the focus frames show at once.
  activateWindow();
}
