#include <QApplication>
#include <QCoreApplication>
#include <QFont>

#include "setup/SetupLauncher.h"

int main(int argc, char** argv) {
  // Starting the client needs no display; only the message needs a window.
  {
    QCoreApplication core(argc, argv);
    if (SetupLauncher::startClient(QCoreApplication::applicationDirPath())) return 0;
  }
  QApplication app(argc, argv);
  QFont::insertSubstitutions(QStringLiteral("宋体"),
                             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  SetupLauncher::sayNoClient();
  return 0;
}
