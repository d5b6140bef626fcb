#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "client/install/Agreement.h"
#include "client/ui/MainWindowResult.h"

class Shape;
class SingleInstance;

using MainWindowFactory = std::function<MainWindowResult()>;

// The client's start-up window. Its load handler decides at every start whether the user must
// (again) accept the usage agreement: it keeps the client from running twice and from running
// out of a temporary folder, then either opens the main window at once or shows the agreement.
// Accepting installs the support files and opens the main window; refusing, or closing the
// window, resets the count and ends the program.
class Form1 final : public QWidget {
  Q_OBJECT

 public:
  enum class Start {
    AgreementShown,    // the agreement is due and on the screen
    MainWindowOpened,  // not due: the main window is open, this window closed
    SecondInstance,    // another client runs out of this folder: end silently
    TemporaryFolder,   // the unpack message was shown: end
    NoMainWindow,      // the main window could not be made: end
    HandedOver,        // another program took over instead of a main window: end
  };

  // The argument of a client restarted minimised by the recovery of damaged files, and how long
  // a client started by another program (that one, the updater or the setup launcher, which
  // start it with "reinstall") waits for the client before it to end.
  static inline const QString kRestartArgument = QStringLiteral("--minimised");
  static constexpr int kRestartWaitMs = 10000;

  // commandLine: the arguments after the program's name, as given.
  Form1(QStringList commandLine, MainWindowFactory openMainWindow);
  ~Form1() override;

  // The load handler. Keep the object while the program runs: it holds the folder's
  // single-instance lock.
  Start Form_Load();

  // Accepts: count + 1, the digest server, the first-run files and shortcuts, then the main
  // window. The window stays up and repaints while the install runs.
  void Agreen();
  // Refuses: the count goes back to "0" and the program ends (ended()).
  void DisAgreen();

  // True once the main window has been opened; until then closing this window is a refusal.
  bool Passed() const { return passed_; }
  // The count as read at start-up; accepting stores it + 1.
  double RunningCount() const { return runningCount_; }
  Shape* Shape1() const { return shape1_; }
  Shape* Shape2() const { return shape2_; }
  // The main window once opened (gone when it has been deleted).
  QWidget* mainWindow() const { return mainWindow_; }

 signals:
  // The program is to end with this exit code: the agreement was refused or, after accepting,
  // the main window could not be made (1) or another program took over (0).
  void ended(int exitCode);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The keyboard: Tab and the arrows move the choice between the two drawn buttons, Enter or
  // Space presses the chosen one, Esc refuses.
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The hot rectangle under point, Shape2 tested first; nothing between and around them.
  Shape* hotShape(const QPointF& point) const;
  void showOutline(Shape* shape);
  void press(Shape* shape);
  void choose(Shape* shape);
  enum class Opening { Opened, HandedOver, Failed };
  Opening openMainWindow();
  void centreOnScreen();

  QStringList commandLine_;
  MainWindowFactory openMainWindow_;
  std::unique_ptr<SingleInstance> instance_;
  Agreement::Content content_;
  QImage picture_;
  Shape* shape1_;
  Shape* shape2_;
  QPointer<QWidget> mainWindow_;
  Shape* keyboardChoice_ = nullptr;
  double runningCount_ = 0;
  bool passed_ = false;
  bool accepting_ = false;  // Agreen runs (it yields to the event queue between steps)
};
