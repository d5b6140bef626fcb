#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test binary gets a Qt application object, so event loops, sockets and timers work.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
