#include <QApplication>
#include <QFont>

#include "setup/SetupLauncher.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  SetupLauncher::run(QCoreApplication::applicationDirPath());
  return 0;
}
