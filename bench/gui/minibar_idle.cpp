#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include "client/session/LoginSequence.h"
#include "client/tasks/MessionGO.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/MainWindowParts.h"
#include "client/ui/MinFrame.h"
#include "client/ui/skin/Fonts.h"
#include "platform/Paths.h"

// The client as it sits minimised to the mini status bar, for bench/minibar-idle and the bar's
// screenshots: logs in to the service at VELTRO_SITE_ROOT with the account given, hides its main
// window and shows the bar until it is killed. Prints "shown" once the bar is on the screen.
//
//   minibar_idle --folder DIR --user NAME --password PASSWORD [--notice TEXT] [--refused TEXT] [--still]
//
// --still stops the icons' flashing, so a screenshot always finds them shown.
namespace {

class IdleHost final : public MiniBarHost {
 public:
  MessionGO* runner() override { return &runner_; }
  bool mainWindowVisible() const override { return main_.isVisible(); }
  void restoreMainWindow() override { main_.showNormal(); }

 private:
  QWidget main_;  // stands for the main window, hidden while the bar is shown
  MessionGO runner_;
};

// Prints "shown" after the bar's first paint has gone out.
class FirstPaint final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && event->type() == QEvent::Paint) {
      done_ = true;
      QTimer::singleShot(0, this, [] {
        printf("shown\n");
        fflush(stdout);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  QCommandLineParser options;
  const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("program folder"), QStringLiteral("DIR"));
  const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("account"), QStringLiteral("NAME"));
  const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("password"), QStringLiteral("PASSWORD"));
  const QCommandLineOption notice(QStringLiteral("notice"), QStringLiteral("a message notice"), QStringLiteral("TEXT"));
  const QCommandLineOption refused(QStringLiteral("refused"), QStringLiteral("a refused-files notice"),
                                   QStringLiteral("TEXT"));
  const QCommandLineOption still(QStringLiteral("still"), QStringLiteral("no flashing icons"));
  options.addOptions({folder, user, password, notice, refused, still});
  options.process(app);
  Fonts::installSubstitutions();
  if (options.isSet(folder)) {
    QDir().mkpath(options.value(folder));
    Paths::setProgramFolder(options.value(folder));
  }
  GuiFrontend gui;
  setFrontend(&gui);
  LoginSequence login;
  const LoginResult result = login.run({options.value(user), options.value(password), false});
  if (result.outcome != LoginOutcome::LoggedIn) {
    fprintf(stderr, "minibar_idle: the login did not get through (%s)\n", qPrintable(result.text));
    return 1;
  }
  IdleHost host;
  auto* bar = new MinFrame(host);
  if (options.isSet(notice)) bar->showMsg(options.value(notice));
  if (options.isSet(refused)) bar->showbhts(options.value(refused));
  if (options.isSet(still)) bar->Timer2().stop();
  bar->show();
  FirstPaint firstPaint;
  bar->installEventFilter(&firstPaint);
  return app.exec();
}
