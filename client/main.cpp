#include <QApplication>

// veltro.exe: the window client.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
