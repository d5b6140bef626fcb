// The start-up floor for bench/cli-start: a Qt program that makes its QCoreApplication, prints one
// line and ends, as `veltroctl version` does with nothing else.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream(stdout) << "2.0.107" << Qt::endl;
  return 0;
}
