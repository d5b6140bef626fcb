#include <cstdio>

#include <QLabel>

#include "client/startup/RunClient.h"

// veltro.exe's start with a stand-in for the main window, which says on standard output that
// it was opened; or, with VELTRO_TEST_HAND_OVER set, hands over to another program as a restart
// does. Tests stage it in a program folder under the client's file name.
int main(int argc, char** argv) {
  return runClient(argc, argv, []() -> MainWindowResult {
    if (qEnvironmentVariableIsSet("VELTRO_TEST_HAND_OVER")) return MainWindowResult::handedOver();
    auto* window = new QLabel(QStringLiteral("main window"));
    window->setWindowTitle(QStringLiteral("btn_loginout"));
    window->resize(320, 120);
    std::fputs("main window opened\n", stdout);
    std::fflush(stdout);
    return window;
  });
}
