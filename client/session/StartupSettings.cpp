/*
 * Reads the start-up flags and remembered login from the settings file and reports damage in the
 * returned State instead of failing. load() sets the service addresses first, then reads both
 * flags, and reads the credentials only when remembering is on.
 */
#include "client/session/StartupSettings.h"

#include <QFile>

#include "client/state/Credentials.h"
#include "client/state/IniRW.h"
#include "client/state/Variable.h"
#include "platform/Paths.h"

namespace StartupSettings {

std::optional<bool> parseBoolean(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  // "-1" and "2" count as true and "0.0" as false; empty text is no number and gives nothing.
  bool isNumber = false;
  const double v = t.toDouble(&isNumber);
  if (isNumber) return v != 0;
  return std::nullopt;
}

void applyServiceAddresses() {
  IniRW ini;
  ini.AppProFileName(QStringLiteral("veltroset"), Paths::dataFolder());
  Variable::setServiceAddresses(ini.readIniS(QStringLiteral("Service"), QStringLiteral("SiteRoot")),
                                ini.readIniS(QStringLiteral("Service"), QStringLiteral("SearchRoot")));
}

State load() {
  State state;
  applyServiceAddresses();
  IniRW& ini = IniRW::shared();
  ini.AppProFileName(QStringLiteral("veltroset"), Paths::dataFolder());

  const auto autoMode =
      parseBoolean(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), QStringLiteral("False")));
  const auto remember =
      parseBoolean(ini.GetIniS(QStringLiteral("Default"), QStringLiteral("RemberPassWord"), QStringLiteral("False")));
  if (!autoMode || !remember) {
    state.damaged = true;
    state.problem = QStringLiteral("veltroset.ini 的 AutoMode 或 RemberPassWord 不是布尔值");
  }
  // A damaged flag counts as off, but the other keeps its value: with AutoMode unreadable and
  // RemberPassWord "1", the credentials are still read.
  state.autoMode = autoMode.value_or(false);
  state.rememberPass = remember.value_or(false);
  if (state.rememberPass) {
    const auto remembered = Credentials::read();
    if (remembered) {
      state.userName = remembered->userName;
      state.passwordBox = remembered->password;
      state.passwordKind = PasswordKind::RememberedDigest;
      Variable::pMode = 1;
    } else {
      // This replaces a flag problem found above, so the log names only the later one;
      // rememberPass stays true.
      state.damaged = true;
      state.problem = QStringLiteral("userdata.bdb 缺失或无法读取");
    }
  }
  if (state.damaged)
    Variable::WriteLog(QStringLiteral("{StartupSettings.load()} ") + state.problem, {});  // our own wording
  return state;
}

// With both files gone, the next load() falls back to "False" for both flags and skips the
// credentials, so it does not meet the same damage again. The addresses in section "Service" go
// with the settings file.
void recoverDamagedFiles() {
  Credentials::remove();
  QFile::remove(Paths::dataPath(QStringLiteral("veltroset.ini")));
}

}  // namespace StartupSettings
