#include "client/startup/RunClient.h"

#include <QApplication>
#include <QPointer>

#include "client/frontend/Frontend.h"
#include "client/ui/AppIdentity.h"
#include "client/ui/DesktopSession.h"
#include "client/ui/FileHandoff.h"
#include "client/ui/GuiFrontend.h"
#include "client/state/AppVersion.h"
#include "client/ui/InstanceChannel.h"
#include "client/ui/SkinPalette.h"
#include "client/ui/WorkAhead.h"
#include "client/ui/skin/Fonts.h"
#include "platform/ClientVersion.h"
#include "platform/Paths.h"

namespace {

// The updater reads the installed client's version from this mark in the program's bytes.
[[gnu::used]] constexpr char kVersionMark[] = VELTRO_CLIENT_VERSION_MARK(VELTRO_APP_VERSION);

}  // namespace

int runClient(int argc, char** argv, MainWindowFactory openMainWindow) {
  // The command line as typed, taken before QApplication removes the options it knows.
  QStringList commandLine;
  for (int i = 1; i < argc; ++i) commandLine.append(QString::fromLocal8Bit(argv[i]));

  QApplication app(argc, argv);
  Fonts::installSubstitutions();
  // On other threads from the start: the agreement's checks and the web engine's start go on meanwhile.
  DesktopSession::connectBusAhead();
  Fonts::lookUpAhead();
  AppIdentity::apply();
  SkinPalette::apply();
  GuiFrontend gui;
  setFrontend(&gui);

  int exitCode = 0;
  {
    Form1 form(commandLine, std::move(openMainWindow));
    QObject::connect(&form, &Form1::ended, &app, [](int code) { QCoreApplication::exit(code); });
    // While the agreement is up, a second start brings it to the front.
    FileHandoff::setRaiser([&form] {
      if (!form.isVisible()) return;
      form.raise();
      form.activateWindow();
    });
    InstanceChannel channel(Paths::programFolder());
    QObject::connect(&channel, &InstanceChannel::received, &app,
                     [](const QStringList& files) { FileHandoff::deliver(files); });
    const QStringList files = FileHandoff::filesIn(commandLine);
    switch (form.Form_Load()) {
      case Form1::Start::AgreementShown:
      case Form1::Start::MainWindowOpened:
        channel.listen();
        if (!files.isEmpty()) FileHandoff::deliver(files);
        exitCode = app.exec();
        break;
      case Form1::Start::HandedOver: exitCode = 0; break;
      case Form1::Start::SecondInstance:
        // It still ends at once, but hands its file (or its wish for the window) over first.
        InstanceChannel::handOver(Paths::programFolder(), files);
        exitCode = 0;
        break;
      case Form1::Start::TemporaryFolder:
      case Form1::Start::NoMainWindow: exitCode = 1; break;
    }
    // Windows go before the application object does.
    delete form.mainWindow();
  }
  FileHandoff::setReceiver({});
  FileHandoff::setRaiser({});
  setFrontend(nullptr);
  WorkAhead::finish();
  return exitCode;
}
