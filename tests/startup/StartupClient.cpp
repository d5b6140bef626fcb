#include <cstdio>

#include <QLabel>

#include "client/startup/RunClient.h"

// veltro.exe's start with a stand-in for the main window, which says on standard output that
// it was opened. Tests stage it in a program folder under the client's file name.
int main(int argc, char** argv) {
  return runClient(argc, argv, [] {
    auto* window = new QLabel(QStringLiteral("main window"));
    window->setWindowTitle(QStringLiteral("btn_loginout"));
    window->resize(320, 120);
    std::fputs("main window opened\n", stdout);
    std::fflush(stdout);
    return window;
  });
}
