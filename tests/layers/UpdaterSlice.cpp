// Links only what update.bin links: the socket control, the settings file, GetPathPart and the
// code page, never the core. It uses each once, so a slice that grows a core dependency fails
// to link here.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "client/ftp/SocketControl.h"
#include "client/state/IniRW.h"
#include "platform/Cp936.h"
#include "platform/GetPathPart.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  IniRW ini;
  ini.AppProFileName(QStringLiteral("veltroset"), QString::fromLocal8Bit(argv[1]) + QLatin1Char('/'));
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("Name"),
              SubM::GetPathPart(QStringLiteral("/a/veltro.exe"), 0, false));
  SocketControl socket;
  const bool ok = ini.GetIniS(QStringLiteral("Default"), QStringLiteral("Name"), {}) == QLatin1String("veltro") &&
                  socket.State() == 0 && Cp936::decode(Cp936::encode(QStringLiteral("升级"))) == QStringLiteral("升级");
  std::puts(ok ? "updater slice ok" : "updater slice wrong");
  return ok ? 0 : 1;
}
