#pragma once

class QWidget;

// What making the main window came to: the window, which the start-up window shows; or none,
// either because it could not be made or on purpose, when another program took over at once (a
// client restarted after damaged settings were removed, or the updater): the process then ends
// with nothing to report.
struct MainWindowResult {
  MainWindowResult(QWidget* made = nullptr) : window(made) {}  // a window is a result
  static MainWindowResult handedOver() {
    MainWindowResult result;
    result.handedOverToSuccessor = true;
    return result;
  }
  QWidget* window;
  bool handedOverToSuccessor = false;
};
