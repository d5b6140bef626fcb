#include "client/ui/ClientStart.h"

#include <QApplication>

#include "client/ui/GuiFrontend.h"
#include "client/ui/btn_loginout.h"

namespace ClientStart {

int runMainWindow(const QStringList& arguments) {
  GuiFrontend gui;
  setFrontend(&gui);
  int code = 0;
  {
    btn_loginout window;
    gui.setOwner(&window);
    gui.setStatusBanner([&window](const QString& text) { window.showMsg(text); });
    const btn_loginout::Start start = window.Form_Load(arguments.contains(QStringLiteral("--minimised")));
    // A second instance, a restart after a recovery or an update: this process ends now.
    if (start == btn_loginout::Start::Shown) code = QApplication::exec();
    gui.setStatusBanner({});
    gui.setOwner(nullptr);
  }
  setFrontend(nullptr);
  return code;
}

}  // namespace ClientStart
