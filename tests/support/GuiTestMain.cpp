#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFile>

// Window tests run against the X server of the "xvfb" fixture (scripts/xvfb). Without it they
// fail at once: a window test never passes quietly without a display.
int main(int argc, char** argv) {
  // Listing the cases (ctest's discovery at build time) needs no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
      ::testing::InitGoogleTest(&argc, argv);
      return RUN_ALL_TESTS();
    }
  }
  QFile display(QStringLiteral(VELTRO_XVFB_DIR "/display"));
  if (!display.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "no X server for the window tests (" VELTRO_XVFB_DIR "/display missing)\n");
    return 1;
  }
  qputenv("DISPLAY", display.readAll().trimmed());
  qputenv("QT_QPA_PLATFORM", "xcb");
  // The web engine's sandbox cannot start as root; elsewhere it stays on.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
