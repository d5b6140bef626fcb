/*
 * Runs one Form1 inside a Qt event loop that quits when the form emits Ended.
 */
#include <QApplication>
#include <QFont>

#include "update/Form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QFont::insertSubstitutions(QStringLiteral("宋体"),
                             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  Form1 form(QCoreApplication::applicationDirPath());
  // Queued, so an Ended emitted during load() still quits once exec() starts.
  QObject::connect(&form, &Form1::Ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  // mid(1) drops the program name.
  form.load(app.arguments().mid(1));
  return app.exec();
}
