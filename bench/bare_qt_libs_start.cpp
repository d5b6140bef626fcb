// A second start-up floor for bench/cli-start: the bare Qt program linked against the core's
// shared libraries (Qt Network, libxml2, libsodium), calling none of them, so the bench shows what
// loading them costs: what veltroctl paid for every command before its light commands ran
// without the core, and what a command of the commands module still pays.
#include <libxml/parser.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Referenced, not called: the libraries are loaded as veltroctl loads them.
  const void* volatile keep[] = {reinterpret_cast<const void*>(&xmlInitParser),
                                 reinterpret_cast<const void*>(&sodium_init),
                                 static_cast<const void*>(&QTcpSocket::staticMetaObject)};
  (void)keep;
  QTextStream(stdout) << "2.0.107" << Qt::endl;
  return 0;
}
