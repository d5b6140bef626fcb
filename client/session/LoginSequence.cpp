#include "client/session/LoginSequence.h"

#include <algorithm>

#include <QElapsedTimer>

#include "client/digest/Md5Encrypt.h"
#include "client/service/SessionRequests.h"
#include "client/service/SideRequests.h"
#include "client/service/SubM.h"
#include "client/state/Credentials.h"
#include "client/frontend/Frontend.h"
#include "client/session/HeadPicture.h"
#include "client/session/ProcessState.h"
#include "client/state/IniRW.h"
#include "client/state/Variable.h"
#include "client/tasks/UpQuerer.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"

namespace {

bool g_running = false;
bool g_endRequested = false;

// Input that arrives between the steps may click the button again; one login at a time.
class RunningGuard {
 public:
  RunningGuard() : owner_(!g_running) {
    if (owner_) g_endRequested = false;
    g_running = true;
  }
  ~RunningGuard() {
    if (!owner_) return;
    g_running = false;
    g_endRequested = false;
  }
  bool owner() const { return owner_; }

 private:
  bool owner_;
};

void banner(const char* text) { frontend().statusBanner(QString::fromUtf8(text)); }

void errorBox(const QString& text) { frontend().messageBox(text, kProgramTitle, MsgIcon::Critical, MsgButtons::Ok); }

}  // namespace

const QString LoginSequence::kGiveUpText = QStringLiteral("读取用户信息失败，请稍后重新登录。");

bool LoginSequence::running() { return g_running; }

void LoginSequence::end() {
  if (g_running) g_endRequested = true;
}

bool LoginSequence::ended() { return g_endRequested; }

LoginSequence::LoginSequence(LoginSteps* steps) : steps_(steps ? steps : &noSteps_) {}

void LoginSequence::setLevelWait(int tries, int intervalMs) {
  levelTries_ = std::max(tries, 1);
  levelIntervalMs_ = std::max(intervalMs, 0);
}

QString LoginSequence::updaterProgram() { return Paths::programPath(QStringLiteral("update.bin")); }

QString LoginSequence::updaterAddress() { return Variable::ClientBase() + QStringLiteral("update/veltro.exe"); }

void LoginSequence::waitMs(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) EventWait::step();
}

bool LoginSequence::waitForAccount() {
  for (int attempt = 1; Variable::CurUser.Level == 0; ++attempt) {
    if (attempt > levelTries_) {
      errorBox(kGiveUpText);
      Variable::WriteLog(QStringLiteral("{LoginSequence.run()} 等级一直为 0，放弃读取用户信息。"), {});
      return false;
    }
    if (attempt > 1) waitMs(levelIntervalMs_);
    if (ended()) return false;
    // A refusal has shown the service's text; asking again would only show it again.
    if (SubM::RefreshUserInfo() == SubM::RefreshOutcome::Refused) return false;
    if (ended()) return false;
  }
  return true;
}

LoginResult LoginSequence::run(const Input& input) {
  using namespace Variable;
  const RunningGuard guard;
  if (!guard.owner()) return {LoginOutcome::AlreadyRunning, {}};
  // Every request, banner and window below lets events run; a logout or closing among them
  // ends the sequence at the next of these checks.
  const auto endedWith = [](bool sessionOpen) { return LoginResult{LoginOutcome::Ended, {}, sessionOpen}; };

  ResetUserInfo(CurUser);
  // pMode stays the one place the requests read the kind from, as the window's password box
  // and the refresh requests expect.
  pMode = qint16(input.passwordKind);
  banner("正在登录，请稍候....");
  if (ended()) return endedWith(false);
  const QString reply = SubM::LoginRequest(input.userName, input.passwordBox);
  const bool accepted = SubM::getMsgType(reply) == QLatin1String("VELTROWEBMESSAGE") &&
                        SubM::getMsgValue(reply, QStringLiteral("return")) == QLatin1String("OK");
  if (ended() && !accepted) return endedWith(false);
  if (SubM::getMsgType(reply) != QLatin1String("VELTROWEBMESSAGE")) {
    errorBox(QStringLiteral("网络错误，请检查网络连接。"));
    return {LoginOutcome::NetworkError, {}};
  }
  const QString answer = SubM::getMsgValue(reply, QStringLiteral("return"));
  if (!accepted) {
    errorBox(QStringLiteral("验证失败：") + answer);
    return {LoginOutcome::Refused, answer};
  }
  if (!ended()) banner("登录OK.");

  // Filled even when the sequence ends here: the session the service opened is the caller's to
  // log out, with these credentials.
  CurUser.LoginName = input.userName;
  CurUser.PassMD5 = SubM::LoginPasswordValue(input.passwordBox);
  registerSecret(CurUser.PassMD5);
  steps_->loginAccepted();
  pMode = 1;
  CurUser.xExp = SubM::leadingNumber(SubM::getMsgValue(reply, QStringLiteral("xExp")));
  if (ended()) return endedWith(true);

  const QString notice = SubM::getMsgValue(reply, QStringLiteral("Public_Notice"));
  if (!notice.isEmpty()) frontend().notice(notice);
  if (ended()) return endedWith(true);

  IniRW& ini = IniRW::shared();
  ini.AppProFileName(QStringLiteral("veltroset"), Paths::dataFolder());
  const QString flag = input.rememberPass ? QStringLiteral("True") : QStringLiteral("False");
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("RemberPassWord"), flag);
  ini.SetIniS(QStringLiteral("Default"), QStringLiteral("AutoMode"), flag);
  if (input.rememberPass && !Credentials::write(CurUser.LoginName, CurUser.PassMD5)) {
    WriteLog(QStringLiteral("{LoginSequence.run()} 无法保存 userdata.bdb。"), {});
    frontend().notice(QStringLiteral("无法保存登录信息（userdata.bdb），下次登录时需要重新输入密码。"));
  }

  banner("读取设置，请稍候....");
  if (ended()) return endedWith(true);
  SubM::getBlockKeys();
  if (ended()) return endedWith(true);
  const bool settingsRead = UpQuerer::LoadUploadSettings();
  if (ended()) return endedWith(true);
  if (!settingsRead) {
    frontend().notice(QStringLiteral("读取上传设置失败..."));
    SubM::Logout();
    return {LoginOutcome::UploadSettingsFailed, {}};
  }

  banner("正在读取用户信息，请稍候....");
  if (ended()) return endedWith(true);
  if (!waitForAccount()) {
    if (ended()) return endedWith(true);
    SubM::Logout();
    ProcessState::resetSession();
    return {LoginOutcome::AccountUnavailable, {}};
  }

  steps_->loggedIn();
  if (ended()) return endedWith(true);

  banner("正在下载头像，请稍候....");
  if (ended()) return endedWith(true);
  const QString headPicture = DownloadHeadPic();
  if (ended()) return endedWith(true);
  steps_->headPicture(headPicture);

  banner("正在检查更新，请稍候....");
  if (ended()) return endedWith(true);
  const SubM::VersionCheck version = SubM::getVersionOK();
  if (ended()) return endedWith(true);
  // Without an answer nothing is known about the version: ending the client for a download
  // that cannot work either would turn a network hiccup into a lost session.
  if (!version.answered) {
    WriteLog(QStringLiteral("{LoginSequence.run()} 无法检查更新，下次登录时再检查。"), {});
  } else if (!version.current && !Paths::programFolderWritable()) {
    // update.bin cannot replace what this user may not write: the system's packages update it.
    frontend().notice(QStringLiteral("发现新的版本 ") + version.version +
                      QStringLiteral("，请通过系统的软件包管理器更新。"));
  } else if (!version.current) {
    frontend().notice(QStringLiteral("发现新的版本 ") + version.version);
    if (ended()) return endedWith(true);
    return {LoginOutcome::Outdated, version.version, true};
  }

  steps_->reloadWebPage();
  banner("OK");
  return {LoginOutcome::LoggedIn, {}, true};
}
