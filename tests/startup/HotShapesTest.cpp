/*
 * Sends made-up mouse events to the agreement form and checks which of its two rectangles shows,
 * their border colours and how the form ends. Accepting makes one main window and stores "1";
 * refusing emits ended once and stores "0". The first test runs a table of step lists, with a
 * newly staged folder and a new form for each row. The second moves one rectangle over the other
 * to see which is tested first. Points are in the form's own coordinates.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "client/startup/Shape.h"
#include "tests/startup/StartupFixture.h"

namespace {

enum class Kind { Move, Press, Release };
// Nothing means no main window, no ended signal and no stored count at all, which storedCount()
// reports as "(none)".
enum class Outcome { Nothing, Accepted, Refused };

struct Step {
  Kind kind;
  QPointF at;
  // Ignored for a Move, which send() reports with no button.
  Qt::MouseButton button = Qt::LeftButton;
};

// Border colour at rest, and again after a release inside a rectangle; kPressed is expected from a
// press inside until then.
const QColor kOutline(224, 224, 224);
const QColor kPressed(66, 66, 66);

// Delivers one step straight to the form, without the window system choosing a target, so a point
// over a child widget still arrives at the form. sendEvent returns after the handlers have run, so
// expectations can follow at once.
void send(QWidget* form, const Step& step) {
  const QEvent::Type type = step.kind == Kind::Move    ? QEvent::MouseMove
                            : step.kind == Kind::Press ? QEvent::MouseButtonPress
                                                       : QEvent::MouseButtonRelease;
  // Qt reports NoButton as the cause of a move.
  const Qt::MouseButton button = step.kind == Kind::Move ? Qt::NoButton : step.button;
  // Qt's held buttons describe the state after the event: a press includes its own button, a
  // release no longer does. Moves hold nothing here, so they are hovers and not drags.
  const Qt::MouseButtons held = step.kind == Kind::Press ? Qt::MouseButtons(step.button) : Qt::MouseButtons();
  QMouseEvent event(type, step.at, form->mapToGlobal(step.at), button, held, Qt::NoModifier);
  QApplication::sendEvent(form, &event);
}

Step move(qreal x, qreal y) { return {Kind::Move, {x, y}}; }
Step press(qreal x, qreal y, Qt::MouseButton b = Qt::LeftButton) { return {Kind::Press, {x, y}, b}; }
Step release(qreal x, qreal y, Qt::MouseButton b = Qt::LeftButton) { return {Kind::Release, {x, y}, b}; }

// Shape1 spans x 89..296 and Shape2 x 325..532, both y 348..381; a point on an edge is outside.
TEST_F(StartupTest, HotRectangleRules) {
  // Each row gives the state expected after its last step. In these rows only moves change what is
  // shown, while a press or release goes by its own position. For example move(200, 364),
  // press(200, 364), release(400, 364) leaves Shape1 shown and pressed, as no move reached Shape2,
  // yet the release lies in Shape2 and so refuses.
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool shape1Shown;
    bool shape2Shown;
    QColor shape1Colour;
    QColor shape2Colour;
    Outcome outcome;
  } cases[] = {
      {"over the accept button", {move(200, 364)}, true, false, kOutline, kOutline, Outcome::Nothing},
      {"over the refuse button", {move(400, 364)}, false, true, kOutline, kOutline, Outcome::Nothing},
      {"through the gap hides both",
       {move(200, 364), move(310, 364)},
       false,
       false,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"from one to the other",
       {move(200, 364), move(310, 364), move(400, 364)},
       false,
       true,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"straight from one to the other",
       {move(200, 364), move(400, 364)},
       false,
       true,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"out of the button hides it",
       {move(200, 364), move(200, 200)},
       false,
       false,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"left edge", {move(89, 364)}, false, false, kOutline, kOutline, Outcome::Nothing},
      {"just inside the left edge", {move(89.5, 364)}, true, false, kOutline, kOutline, Outcome::Nothing},
      {"right edge", {move(296, 364)}, false, false, kOutline, kOutline, Outcome::Nothing},
      {"just inside the right edge", {move(295.5, 364)}, true, false, kOutline, kOutline, Outcome::Nothing},
      {"top edge", {move(200, 348)}, false, false, kOutline, kOutline, Outcome::Nothing},
      {"bottom edge", {move(200, 381)}, false, false, kOutline, kOutline, Outcome::Nothing},
      {"just inside top and bottom",
       {move(200, 348.5), move(200, 380.5)},
       true,
       false,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"refuse button's edges", {move(325, 364), move(532, 364)}, false, false, kOutline, kOutline, Outcome::Nothing},
      {"press shows the pressed colour",
       {move(400, 364), press(400, 364)},
       false,
       true,
       kOutline,
       kPressed,
       Outcome::Nothing},
      {"press in, release outside does nothing",
       {move(200, 364), press(200, 364), release(200, 300)},
       true,
       false,
       kPressed,
       kOutline,
       Outcome::Nothing},
      {"press in, release on the edge does nothing",
       {move(200, 364), press(200, 364), release(89, 364)},
       true,
       false,
       kPressed,
       kOutline,
       Outcome::Nothing},
      {"press on the edge does nothing",
       {move(89, 364), press(89, 364)},
       false,
       false,
       kOutline,
       kOutline,
       Outcome::Nothing},
      {"press and release in accepts",
       {move(200, 364), press(200, 364), release(200, 364)},
       true,
       false,
       kOutline,
       kOutline,
       Outcome::Accepted},
      {"press and release in refuses",
       {move(400, 364), press(400, 364), release(400, 364)},
       false,
       true,
       kOutline,
       kOutline,
       Outcome::Refused},
      {"the pressed colour stays until a release inside",
       {move(200, 364), press(200, 364), release(200, 300), press(200, 300), release(200, 364)},
       true,
       false,
       kOutline,
       kOutline,
       Outcome::Accepted},
      {"a release over the refuse button refuses wherever the press was",
       {move(200, 364), press(200, 364), release(400, 364)},
       true,
       false,
       kPressed,
       kOutline,
       Outcome::Refused},
      {"any button",
       {move(200, 364), press(200, 364, Qt::MiddleButton), release(200, 364, Qt::MiddleButton)},
       true,
       false,
       kOutline,
       kOutline,
       Outcome::Accepted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest runs SetUp once per test and not per row, so each row stages its own folder;
    // otherwise a count stored by an accepted row would still be there for the next. TearDown has
    // to come first, because SetUp saves HOME and would otherwise save the staged one.
    TearDown();
    SetUp();
    auto form = newForm();
    // The steps mean something only while the agreement is up. A failure here ends the whole test,
    // not just this row.
    ASSERT_EQ(form->Form_Load(), Form1::Start::AgreementShown);
    // Connected after loading, so it counts only what the steps cause.
    QSignalSpy ended(form.get(), &Form1::ended);
    for (const Step& step : c.steps) send(form.get(), step);
    // Shown or hidden as set, whether or not the window itself is still up.
    EXPECT_EQ(!form->Shape1()->isHidden(), c.shape1Shown);
    EXPECT_EQ(!form->Shape2()->isHidden(), c.shape2Shown);
    EXPECT_EQ(form->Shape1()->BorderColor(), c.shape1Colour);
    EXPECT_EQ(form->Shape2()->BorderColor(), c.shape2Colour);
    // Counted by the factory that newForm() gives the form, so a second main window would show up
    // as 2.
    EXPECT_EQ(mainWindowsMade, c.outcome == Outcome::Accepted ? 1 : 0);
    EXPECT_EQ(ended.count(), c.outcome == Outcome::Refused ? 1 : 0);
    EXPECT_EQ(storedCount(), c.outcome == Outcome::Accepted  ? QStringLiteral("1")
                             : c.outcome == Outcome::Refused ? QStringLiteral("0")
                                                             : QStringLiteral("(none)"));
    if (c.outcome == Outcome::Accepted) {
      // The registration may not be complete when the release returns, so this runs the event loop
      // for up to 20 seconds until it is. It must finish within the row, since the next TearDown
      // drops the folder it writes to.
      EXPECT_TRUE(QTest::qWaitFor([&] { return digestServerRegistered(); }, 20000));
      // Closing also deletes the window, as the factory sets WA_DeleteOnClose.
      if (form->mainWindow()) form->mainWindow()->close();
    }
  }
}

// Puts one point in both rectangles and checks that hovering, pressing and releasing there all go
// to Shape2.
TEST_F(StartupTest, TheRefuseRectangleIsTestedFirstWhereTheTwoOverlap) {
  auto form = newForm();
  ASSERT_EQ(form->Form_Load(), Form1::Start::AgreementShown);
  // Laid over the refuse button's left half: a point in both belongs to Shape2.
  form->Shape1()->setGeometry(300, 348, 207, 33);
  QSignalSpy ended(form.get(), &Form1::ended);
  // Shape1 now spans x 300..507 and Shape2 still 325..532, so x 400 is inside both.
  send(form.get(), move(400, 364));
  EXPECT_TRUE(form->Shape2()->isVisible());
  EXPECT_FALSE(form->Shape1()->isVisible());
  send(form.get(), press(400, 364));
  EXPECT_EQ(form->Shape2()->BorderColor(), kPressed);
  EXPECT_EQ(form->Shape1()->BorderColor(), kOutline);
  send(form.get(), release(400, 364));
  // One ended signal, no main window and a stored "0" together show that the release was taken as
  // a refusal only.
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(mainWindowsMade, 0);
  EXPECT_EQ(storedCount(), QStringLiteral("0"));
}

}  // namespace
