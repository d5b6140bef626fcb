#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "client/ui/Description.h"
#include "client/ui/VScroll.h"
#include "client/ui/WideList.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/skin/Twips.h"
#include "tests/support/DevService.h"
#include "tests/ui/WhenModal.h"

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// A mouse event sent straight to a widget: the real pointer stays where it is.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void pointAt(QWidget* widget) { sendMouse(widget, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton); }

// Every ValueChange of a bar, in order.
struct Recorder {
  std::vector<int> values;
  explicit Recorder(VScroll& bar) {
    QObject::connect(&bar, &VScroll::ValueChange, [this](qint32 v) { values.push_back(v); });
  }
};

// A bar of `heightPx` pixels with `max`, on the screen (a hidden widget lays out when shown).
void setUp(VScroll& bar, int heightPx, int max) {
  bar.show();
  bar.resize(bar.width(), heightPx);
  bar.setMax(max);
}

// Brings the bar's value to `value` (from 0) by the wheel's path, which keeps within 0..Max.
void bringTo(VScroll& bar, int value) { bar.scrollBy(value - bar.Value()); }

TEST(WideList, HeightAndPlacesForNEntries) {
  struct Case {
    int entries;
    int heightPx;  // 1170 × n + 75 twips
  };
  const Case cases[] = {{0, 5}, {1, 83}, {2, 161}, {5, 395}, {20, 1565}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    WideList list;
    for (int k = 1; k <= c.entries; ++k) list.Add(QStringLiteral("简介%1").arg(k));
    EXPECT_EQ(list.width(), 260);
    EXPECT_EQ(list.height(), c.heightPx);
    EXPECT_EQ(WideList::heightFor(c.entries), 1170 * c.entries + 75);
    ASSERT_EQ(list.count(), c.entries);
    for (int k = 1; k <= c.entries; ++k) {
      EXPECT_EQ(list.label(k)->geometry(), QRect(10, 10 + 78 * (k - 1), 240, 63));
      EXPECT_EQ(list.rectangle(k), QRect(5, 5 + 78 * (k - 1), 250, 73));
      EXPECT_EQ(list.text(k), QStringLiteral("简介%1").arg(k));
      EXPECT_EQ(list.fill(k), QColor(0xBB, 0xBB, 0xBB));
    }
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.height(), 5);
    EXPECT_EQ(list.label(1), nullptr);
  }
}

TEST(WideList, TheEntryUnderTheMouseIsDarker) {
  WideList list;
  for (int k = 1; k <= 3; ++k) list.Add(QStringLiteral("entry"));
  EXPECT_EQ(list.hovered(), 0);
  pointAt(list.label(2));
  EXPECT_EQ(list.hovered(), 2);
  EXPECT_EQ(list.fill(2), QColor(0x9C, 0x9C, 0x9C));
  EXPECT_EQ(list.fill(1), QColor(0xBB, 0xBB, 0xBB));
  pointAt(list.label(3));
  EXPECT_EQ(list.hovered(), 3);
  EXPECT_EQ(list.fill(2), QColor(0xBB, 0xBB, 0xBB));
  EXPECT_EQ(list.fill(3), QColor(0x9C, 0x9C, 0x9C));
  // Drawn as such.
  const QImage shot = list.grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  EXPECT_EQ(QColor(shot.pixel(QPoint(7, 5 + 78 * 2 + 2) * dpr)), QColor(0x9C, 0x9C, 0x9C));
  EXPECT_EQ(QColor(shot.pixel(QPoint(7, 5 + 78 + 2) * dpr)), QColor(0xBB, 0xBB, 0xBB));
  EXPECT_EQ(QColor(shot.pixel(QPoint(2, 2) * dpr)), QColor(0x42, 0x42, 0x42));
  // A new filling has nothing under the mouse, and its third entry lights up when pointed at.
  list.Clear();
  EXPECT_EQ(list.hovered(), 0);
  list.Add(QStringLiteral("a"));
  list.Add(QStringLiteral("b"));
  list.Add(QStringLiteral("c"));
  pointAt(list.label(3));
  EXPECT_EQ(list.fill(3), QColor(0x9C, 0x9C, 0x9C));
}

TEST(WideList, ClickAndDoubleClickOnAnEntryName_ItsNumber) {
  WideList list;
  for (int k = 1; k <= 3; ++k) list.Add(QStringLiteral("entry %1").arg(k));
  std::vector<std::pair<char, int>> events;
  QObject::connect(&list, &WideList::Click, [&](qint16 i) { events.emplace_back('c', i); });
  QObject::connect(&list, &WideList::DblClick, [&](qint16 i) { events.emplace_back('d', i); });
  QTest::mouseClick(list.label(2), Qt::LeftButton);
  // A double click as it arrives: press, release, then the second press as a double click.
  QTest::mouseClick(list.label(3), Qt::LeftButton);
  QTest::mouseDClick(list.label(3), Qt::LeftButton);
  QTest::mouseRelease(list.label(3), Qt::LeftButton);
  // Not on an entry's text: the margin of the rectangle and the list between entries.
  QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(100, 80));
  // A press that leaves the text before the release is no click.
  QTest::mousePress(list.label(1), Qt::LeftButton);
  QTest::mouseRelease(list.label(1), Qt::LeftButton, {}, QPoint(-30, -30));
  const std::vector<std::pair<char, int>> expected = {{'c', 2}, {'c', 3}, {'d', 3}, {'c', 3}};
  EXPECT_EQ(events, expected);
}

TEST(VScroll, PartsForTheHeight) {
  VScroll bar;
  setUp(bar, 399, 0);  // 5985 twips
  EXPECT_EQ(bar.width(), 23);
  EXPECT_EQ(bar.upArrow()->geometry(), QRect(1, 0, 21, 22));
  EXPECT_EQ(bar.downArrow()->geometry(), QRect(1, 376, 21, 22));
  EXPECT_EQ(bar.track()->geometry(), QRect(1, 23, 21, 353));
  EXPECT_EQ(bar.thumb()->geometry(), QRect(1, 23, 21, 56));
  EXPECT_DOUBLE_EQ(bar.trackHeight(), 5295);
  EXPECT_EQ(bar.Value(), 0);
  // Grey behind, the white border in the seams between the pictures.
  const QImage shot = bar.grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  EXPECT_EQ(QColor(shot.pixel(QPoint(0, 22) * dpr)), QColor(0x88, 0x88, 0x88));
  EXPECT_EQ(QColor(shot.pixel(QPoint(1, 22) * dpr)), QColor(Qt::white));
  EXPECT_EQ(QColor(shot.pixel(QPoint(10, 22) * dpr)), QColor(0x88, 0x88, 0x88));
  // A taller bar: the down arrow goes to the bottom, the track stretches.
  setUp(bar, 600, 0);
  EXPECT_EQ(bar.downArrow()->geometry(), QRect(1, 577, 21, 22));
  EXPECT_EQ(bar.track()->geometry(), QRect(1, 23, 21, 554));
  EXPECT_EQ(bar.width(), 23);
}

TEST(VScroll, ThumbPlacedForTheValue) {
  struct Case {
    int max;
    int value;
    double topTwips;  // 345 + (track height − 840) × value ÷ max
    int topPx;
  };
  // Track 5295 twips: the thumb travels 4455 twips.
  const Case cases[] = {
      {1565, 0, 345, 23},
      {1565, 1565, 4800, 320},
      {1565, 782, 345 + 4455.0 * 782 / 1565, 171},
      {1565, 1000, 345 + 4455.0 * 1000 / 1565, 213},
      {10, 5, 345 + 4455.0 / 2, 172},
      {1, 1, 4800, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max << " " << c.value);
    VScroll bar;
    setUp(bar, 399, c.max);
    bringTo(bar, c.value);
    ASSERT_EQ(bar.Value(), c.value);
    EXPECT_DOUBLE_EQ(bar.thumbTop(), c.topTwips);
    EXPECT_EQ(bar.thumb()->geometry(), QRect(1, c.topPx, 21, 56));
  }
  // Writing Max places the thumb for the value, which stays.
  VScroll bar;
  setUp(bar, 399, 1000);
  bringTo(bar, 500);
  bar.setMax(2000);
  EXPECT_EQ(bar.Value(), 500);
  EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 4455.0 / 4);
  // A Max below the value puts the thumb past the track's end, as the arithmetic says.
  bar.setMax(250);
  EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 4455.0 * 2);
  // Max 0 leaves the thumb where it is.
  bar.setMax(0);
  EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 4455.0 * 2);
}

TEST(VScroll, DragMovesTheThumbAndSetsTheValue) {
  VScroll bar;
  setUp(bar, 399, 1565);
  Recorder changes(bar);
  QWidget* thumb = bar.thumb();
  // Press 10 pixels into the thumb; then the pointer, in the bar's pixels, goes to each place.
  sendMouse(thumb, QEvent::MouseButtonPress, QPoint(5, 10), Qt::LeftButton, Qt::LeftButton);
  struct Step {
    int pointerY;
    int thumbPx;
    int value;  // 1565 × (top − 345) ÷ 4455, rounded
  };
  const Step steps[] = {
      {110, 100, 406},   // top 1500 twips: 405.74
      {200, 190, 880},   // top 2850: 879.98
      {33, 23, 0},       // the track's top
      {5, 23, 0},        // above it: held at the top
      {330, 320, 1565},  // the lowest place
      {390, 320, 1565},  // below it: held there
      {34, 24, 5},       // top 360: 5.27
  };
  std::vector<int> expected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.pointerY);
    const QPoint inThumb(5, step.pointerY - thumb->y());
    sendMouse(thumb, QEvent::MouseMove, inThumb, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(thumb->y(), step.thumbPx);
    EXPECT_EQ(bar.Value(), step.value);
    expected.push_back(step.value);
  }
  EXPECT_EQ(changes.values, expected);
  // Moves with another button, or with more than the left one, do nothing.
  sendMouse(thumb, QEvent::MouseMove, QPoint(5, 100), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
  sendMouse(thumb, QEvent::MouseMove, QPoint(5, 100), Qt::NoButton, Qt::RightButton);
  sendMouse(thumb, QEvent::MouseMove, QPoint(5, 100), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(thumb->y(), 24);
  EXPECT_EQ(changes.values, expected);
  sendMouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 10), Qt::LeftButton, Qt::NoButton);
}

TEST(VScroll, DragValueTiesGoToTheEvenNeighbour) {
  // 400 pixels: track 5310 twips, travel 4470 (298 pixels); half the travel is a tie for an odd Max.
  struct Case {
    int max;
    int value;
  };
  for (const Case c : {Case{1, 0}, Case{3, 2}, Case{5, 2}}) {
    SCOPED_TRACE(c.max);
    VScroll bar;
    setUp(bar, 400, c.max);
    sendMouse(bar.thumb(), QEvent::MouseButtonPress, QPoint(5, 0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar.thumb(), QEvent::MouseMove, QPoint(5, 149), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 2235);
    EXPECT_EQ(bar.Value(), c.value);
    sendMouse(bar.thumb(), QEvent::MouseButtonRelease, QPoint(5, 149), Qt::LeftButton, Qt::NoButton);
  }
}

TEST(VScroll, HeldArrowsStepByTwoAndStopAtTheBoundWithoutALastChange) {
  VScroll bar;
  setUp(bar, 399, 7);
  Recorder changes(bar);
  QTest::mousePress(bar.downArrow(), Qt::LeftButton);
  EXPECT_TRUE(bar.downRepeating());
  // 2, 4, 6, then 8 passes Max: the value becomes 7 with no event and the thumb stays at 6.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.stepping(); }, 5000));
  EXPECT_EQ(changes.values, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(bar.Value(), 7);
  EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 4455.0 * 6 / 7);
  EXPECT_TRUE(bar.downRepeating());  // the flag waits for the mouse to come up
  QTest::mouseRelease(bar.downArrow(), Qt::LeftButton);
  EXPECT_FALSE(bar.downRepeating());

  changes.values.clear();
  QTest::mousePress(bar.upArrow(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.stepping(); }, 5000));
  // 5, 3, 1, then −1: the value becomes 0 with no event, so whatever follows stays at 1.
  EXPECT_EQ(changes.values, (std::vector<int>{5, 3, 1}));
  EXPECT_EQ(bar.Value(), 0);
  EXPECT_DOUBLE_EQ(bar.thumbTop(), 345 + 4455.0 / 7);
  QTest::mouseRelease(bar.upArrow(), Qt::LeftButton);
  EXPECT_FALSE(bar.upRepeating());

  // At the top already: a press changes nothing and does not repeat.
  changes.values.clear();
  QTest::mousePress(bar.upArrow(), Qt::LeftButton);
  EXPECT_FALSE(bar.stepping());
  QTest::mouseRelease(bar.upArrow(), Qt::LeftButton);
  EXPECT_TRUE(changes.values.empty());
  EXPECT_EQ(bar.Value(), 0);
}

TEST(VScroll, ReleasingAnArrowStopsTheRepeat) {
  VScroll bar;
  setUp(bar, 399, 100000);
  Recorder changes(bar);
  QTest::mousePress(bar.downArrow(), Qt::LeftButton);
  EXPECT_EQ(changes.values, std::vector<int>{2});  // the first step comes with the press
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.Value() >= 10; }, 5000));
  EXPECT_TRUE(bar.stepping());
  QTest::mouseRelease(bar.downArrow(), Qt::LeftButton);
  EXPECT_FALSE(bar.stepping());
  EXPECT_FALSE(bar.downRepeating());
  const int stopped = bar.Value();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.Value(), stopped);
  for (size_t i = 0; i < changes.values.size(); ++i) EXPECT_EQ(changes.values[i], 2 * int(i + 1));
}

TEST(VScroll, TheTrackTakesNoClicksAndTheWheelStepsWithinTheRange) {
  VScroll bar;
  setUp(bar, 399, 100);
  bar.setWheelStep(40);
  Recorder changes(bar);
  QTest::mouseClick(bar.track(), Qt::LeftButton, {}, QPoint(10, 300));
  EXPECT_EQ(bar.Value(), 0);
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(10, 100), bar.mapToGlobal(QPointF(10, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &event);
  };
  wheel(-120);  // one notch towards the user: down
  wheel(-120);
  wheel(-120);  // 120 is past Max: held at 100
  wheel(-120);  // nothing left to scroll: no event
  wheel(60);
  wheel(60);  // two half notches make one
  EXPECT_EQ(changes.values, (std::vector<int>{40, 80, 100, 60}));
  EXPECT_EQ(bar.thumb()->y(), Twips::toPx(345 + 4455.0 * 60 / 100));
}

// ---- The window, against the dev service's FileLookUp.asp ----

QStringList servedTexts(const QString& type, const QString& key) {
  QFile file(QStringLiteral(VELTRO_SOURCE_DIR "/devservice/lookup.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll())
                                 .object()[type]
                                 .toObject()[key]
                                 .toObject()[QStringLiteral("entries")]
                                 .toArray();
  QStringList texts;
  for (const QJsonValue& v : entries) texts << v.toString();
  return texts;
}

class ShowCounter final : public QObject {
 public:
  int shows = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    return false;
  }
};

class DescriptionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVSERVICE();
    qputenv("VELTRO_SITE_ROOT", DevService::httpBase().toUtf8());
    Fonts::installSubstitutions();
    owner_.setGeometry(100, 80, 900, 700);
    owner_.show();
  }
  void TearDown() override { qunsetenv("VELTRO_SITE_ROOT"); }

  // Double-clicks entry `index` as a user does: a click, then the double click.
  static void doubleClick(Description& window, int index) {
    QWidget* label = window.WideList1()->label(index);
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);
  }

  QWidget owner_;
};

TEST_F(DescriptionWindow, NoSuggestionsNoWindow) {
  struct Case {
    const char* key;
    int type;
  };
  const Case cases[] = {
      {"无条目", 1},    // a document with no entries
      {"失败", 2},      // the service answers 500
      {"坏回复", 3},    // no XML
      {"空文档", 1},    // no root element
      {"七里香", 2},    // a music key asked as a film
      {"七里香", 0},    // no type word
      {"没有这个", 1},  // unknown key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Description window(&owner_);
    ShowCounter counter;
    window.installEventFilter(&counter);
    window.Label2()->setText(QString::fromUtf8(c.key));
    window.LType = c.type;
    window.setKey(QStringLiteral("overwritten"));
    window.Load_1();
    EXPECT_EQ(counter.shows, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(s(window.Key()), c.key);
    EXPECT_EQ(window.WideList1()->count(), 0);
    EXPECT_TRUE(window.texts().isEmpty());
    EXPECT_TRUE(window.Text1().isEmpty());
    EXPECT_EQ(window.VScroll1()->Max(), 5);  // the empty list's 75 twips
  }
}

TEST_F(DescriptionWindow, ModalOverItsOwnerWithTwentyOfTwentyFive) {
  const QStringList served = servedTexts(QStringLiteral("music"), QStringLiteral("七里香"));
  ASSERT_EQ(served.size(), 25);
  Description window(&owner_);
  window.Label2()->setText(QStringLiteral("七里香"));
  window.LType = 1;
  bool checked = false;
  whenModal([&](QWidget* modal) {
    checked = true;
    EXPECT_EQ(modal, &window);
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("简介填写辅助，双击左边列表可自动填写简介"));
    EXPECT_EQ(window.windowType(), Qt::Tool);  // not in the task bar
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.size().grownBy(window.windowHandle()->frameMargins()), Twips::size(11010, 7275));
    EXPECT_LE((window.frameGeometry().center() - owner_.frameGeometry().center()).manhattanLength(), 2);

    EXPECT_EQ(window.Label1()->text(), QStringLiteral("选择分词："));
    EXPECT_EQ(window.Label1()->pos(), Twips::point(300, 300));
    EXPECT_EQ(window.Label2()->geometry(), Twips::rect(1500, 300, 9240, 180));
    EXPECT_EQ(window.Picture1()->geometry(), Twips::rect(75, 825, 3900, 5955));
    EXPECT_EQ(window.VScroll1()->geometry(), Twips::rect(4065, 825, 345, 5985));
    EXPECT_EQ(window.Text1Box()->geometry(), Twips::rect(4650, 1050, 6120, 5535));
    EXPECT_EQ(window.WideList1()->parentWidget(), window.Picture1());
    EXPECT_EQ(window.WideList1()->geometry(), QRect(0, 0, 260, 1565));

    ASSERT_EQ(window.WideList1()->count(), 20);
    EXPECT_EQ(window.texts(), served.mid(0, 20));
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(window.WideList1()->text(k), served[k - 1]);
    EXPECT_EQ(window.VScroll1()->Max(), 1565);
    EXPECT_EQ(window.Text1(), served[0]);
    EXPECT_EQ(window.Text1Box()->toPlainText(), served[0]);

    // The design's colours as drawn.
    const QImage shot = window.grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return QColor(shot.pixel(QPoint(x, y) * dpr)); };
    EXPECT_EQ(at(2, 2), QColor(0x26, 0x26, 0x26));      // the window
    EXPECT_EQ(at(720, 14), QColor(0x42, 0x42, 0x42));   // the bar behind the key
    EXPECT_EQ(at(300, 47), QColor(Qt::black));          // the upper separator
    EXPECT_EQ(at(304, 200), QColor(Qt::white));         // the frame of the text
    EXPECT_EQ(at(700, 430), QColor(0x70, 0x70, 0x70));  // the text box
    EXPECT_EQ(at(12, 62), QColor(0xBB, 0xBB, 0xBB));    // the first entry
    EXPECT_EQ(at(12, 135), QColor(0x42, 0x42, 0x42));   // the list between entries

    // The thumb dragged to the bottom: the list's top goes to −23475 twips, past its height.
    QWidget* thumb = window.VScroll1()->thumb();
    sendMouse(thumb, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(thumb, QEvent::MouseMove, QPoint(5, 500), Qt::NoButton, Qt::LeftButton);
    sendMouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 500), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window.VScroll1()->Value(), 1565);
    EXPECT_EQ(window.WideList1()->y(), Twips::toPx(-23475));
    // Dragged part way: the list follows 15 twips per value.
    sendMouse(thumb, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(thumb, QEvent::MouseMove, QPoint(5, 5 - 100), Qt::NoButton, Qt::LeftButton);
    sendMouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window.WideList1()->y(), -window.VScroll1()->Value());
    EXPECT_GT(window.VScroll1()->Value(), 0);
    // The wheel over the list scrolls it by one entry per notch.
    const int before = window.VScroll1()->Value();
    QWheelEvent wheel(QPointF(10, 10), window.Picture1()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.Picture1(), &wheel);
    EXPECT_EQ(window.VScroll1()->Value(), before - 78);
    EXPECT_EQ(window.WideList1()->y(), -(before - 78));
    window.reject();  // the close box
  });
  window.Load_1();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(window.isVisible());

  // Used again: a new list from the top.
  window.Label2()->setText(QStringLiteral("后来"));
  whenModal([&](QWidget*) {
    EXPECT_EQ(window.WideList1()->count(), 3);
    EXPECT_EQ(window.VScroll1()->Max(), 1170 * 3 / 15 + 5);
    EXPECT_EQ(window.VScroll1()->Value(), 0);
    EXPECT_EQ(window.WideList1()->y(), 0);
    EXPECT_EQ(window.VScroll1()->thumb()->y(), 23);
    window.reject();
  });
  window.Load_1();
}

TEST_F(DescriptionWindow, AnOwnerPastTheScreensEdgeStillGetsTheWholeWindowOnIt) {
  const QRect screen = owner_.screen()->availableGeometry();
  owner_.setGeometry(screen.left() - 500, screen.top() - 400, 900, 700);
  Description window(&owner_);
  window.Label2()->setText(QStringLiteral("The Ring"));
  window.LType = 2;
  whenModal([&](QWidget*) {
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    window.reject();
  });
  window.Load_1();
}

TEST_F(DescriptionWindow, ClickShowsTheFullTextAndDoubleClickHandsItOver) {
  const QStringList served = servedTexts(QStringLiteral("moie"), QStringLiteral("Home Sweet Home"));
  ASSERT_EQ(served.size(), 2);
  ASSERT_EQ(served[0].size(), 300);
  // The second as the box holds it: CR LF line ends, the capital mark gone.
  const QString second = QStringLiteral("A film about coming home.\r\nFirst line.\r\nSecond line.");
  ASSERT_EQ(served[1], QStringLiteral("A film about coming home.\nFirst line.<BR>\nSecond line."));
  Description window(&owner_);
  QStringList delivered;
  window.setTextTarget([&](const QString& text) {
    delivered << text;
    return true;
  });
  window.Label2()->setText(QStringLiteral("Home Sweet Home"));
  window.LType = 2;
  whenModal([&](QWidget*) {
    ASSERT_EQ(window.WideList1()->count(), 2);
    EXPECT_EQ(window.WideList1()->text(1), served[0].left(220));  // the list shows the first 220
    EXPECT_EQ(window.Text1(), served[0]);                         // the box all 300
    QTest::mouseClick(window.WideList1()->label(2), Qt::LeftButton);
    EXPECT_EQ(window.Text1(), second);
    QTest::mouseClick(window.WideList1()->label(1), Qt::LeftButton);
    EXPECT_EQ(window.Text1(), served[0]);
    EXPECT_TRUE(delivered.isEmpty());
    doubleClick(window, 2);
  });
  window.Load_1();  // returns when the double click has closed the window
  EXPECT_EQ(delivered, QStringList{second});
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(DescriptionWindow, LineEndsBecomeCrLfAndCapitalBrMarksGo) {
  Description window(&owner_);
  QStringList delivered;
  window.setTextTarget([&](const QString& text) {
    delivered << text;
    return true;
  });
  window.Label2()->setText(QStringLiteral("后来"));
  window.LType = 1;
  const QString first = QStringLiteral("后来\r\n一首关于错过的歌。\r\n写给再也回不去的人。");
  whenModal([&](QWidget*) {
    EXPECT_EQ(window.Text1(), first);
    EXPECT_EQ(window.Text1Box()->toPlainText(), QStringLiteral("后来\n一首关于错过的歌。\n写给再也回不去的人。"));
    QTest::mouseClick(window.WideList1()->label(2), Qt::LeftButton);
    EXPECT_EQ(window.Text1(), QStringLiteral("后来 简介：小写的<br>标记原样保留。"));
    doubleClick(window, 1);
  });
  window.Load_1();
  EXPECT_EQ(delivered, QStringList{first});
}

TEST_F(DescriptionWindow, WithoutTheEditorNothingIsCopiedAndTheWindowStays) {
  Description window(&owner_);
  window.Label2()->setText(QStringLiteral("做题精灵"));
  window.LType = 3;
  int asked = 0;
  whenModal([&](QWidget*) {
    doubleClick(window, 1);  // no target at all
    EXPECT_TRUE(window.isVisible());
    window.setTextTarget([&](const QString&) {
      ++asked;
      return false;  // the editor page has no text area
    });
    doubleClick(window, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &window);
    window.reject();
  });
  window.Load_1();
  EXPECT_EQ(window.result(), QDialog::Rejected);
}

}  // namespace
