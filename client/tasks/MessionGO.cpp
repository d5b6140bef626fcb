#include "client/tasks/MessionGO.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QUrl>

#include "client/service/HttpSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SubM.h"
#include "client/tasks/FtpAccount.h"
#include "client/state/Variable.h"
#include "client/tasks/UpQuerer.h"
#include "platform/Cp936.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void playSound(const char* relative) { Variable::PlaySoundFile(Paths::programPath(QString::fromLatin1(relative))); }

}  // namespace

MessionGO::MessionGO(QObject* parent) : QObject(parent) {
  connect(&CFTP, &ftpCtrl::Error, this, &MessionGO::onError);
  connect(&CFTP, &ftpCtrl::fStateChanged, this, &MessionGO::onStateChanged);
  connect(&CFTP, &ftpCtrl::fSendProcess, this, &MessionGO::onSendProcess);
}

MessionGO::~MessionGO() = default;

QString MessionGO::ServerIP() const { return uploadAccount().ServerIP; }
void MessionGO::setServerIP(const QString& host) { uploadAccount().ServerIP = host; }
quint16 MessionGO::ServerPort() const { return uploadAccount().ServerPort; }
void MessionGO::setServerPort(quint16 port) { uploadAccount().ServerPort = port; }
QString MessionGO::User() const { return uploadAccount().User; }
void MessionGO::setUser(const QString& user) { uploadAccount().User = user; }
QString MessionGO::PassWord() const { return uploadAccount().PassWord; }
void MessionGO::setPassWord(const QString& password) {
  Variable::registerSecret(password);
  uploadAccount().PassWord = password;
}

void MessionGO::setRetryDelays(int firstMs, int maxMs) {
  firstRetryDelayMs_ = std::max(firstMs, 0);
  maxRetryDelayMs_ = std::max(maxMs, firstRetryDelayMs_);
}

void MessionGO::GO() {
  if (Running_) return;
  Running_ = true;
  previousTag_.clear();
  retryRound_ = 0;
  bool waited = false;

  while (Running_) {
    std::optional<MessionInfo> next = UpQuerer::getNext();
    if (!next) {
      Running_ = false;
      playSound("sound/ok.wav");
      return;
    }
    // The same task right after it ended means it failed and is still runnable: without a pause
    // a refusing service or a dead FTP server would be asked again and again at once. The store
    // is read again after the wait, since the user may have changed it meanwhile.
    if (next->FETag() == previousTag_ && !waited) {
      if (!waitBeforeRetry()) {
        playSound("sound/security.wav");
        emit StutesChange(QStringLiteral("用户停止了上传任务。"));
        finish(Outcome::Stopped);
        return;
      }
      waited = true;
      continue;
    }
    waited = false;
    if (next->FETag() != previousTag_) retryRound_ = 0;
    previousTag_ = next->FETag();
    CurrentTask_ = std::move(*next);

    const QString reasons = CurrentTask_.ifCanAccept();
    if (!reasons.isEmpty()) {
      emit StutesChange(QStringLiteral("文件由于以下原因，从当前任务中排除：") + kCrLf + reasons);
      // Saved before the event, so that a list refilled by its handler shows the new state.
      CurrentTask_.setUpLoadState(MessionInfo::kStateExcluded);
      CurrentTask_.SaveMession();
      finish(Outcome::Excluded);
      continue;
    }

    registrationAttempts_ = 0;
    repeatedSendings_ = 0;
    if (CurrentTask_.FID() != 0) {
      runTask(Step::Register);  // the service already holds the file
      continue;
    }
    if (!taskFileExists()) {
      CurrentTask_.Delete();
      emit StutesChange(QStringLiteral("文件不存在，删除任务。"));
      finish(Outcome::Missing);
      continue;
    }

    SendBytes_ = 0;
    FileName_ = CurrentTask_.FileName();
    FileSize_ = CurrentTask_.FileSize();
    CFTP.setftphost(ServerIP());
    CFTP.setftpport(ServerPort());
    CFTP.setftpuser(User());
    CFTP.setftppassword(PassWord());
    CFTP.setTimeout(10);
    // Neither result is judged: an existing folder is normal, and a failed connection shows in
    // the sending.
    CFTP.ftpConnect();
    CFTP.fcMKD(Variable::CurUser.LoginName);
    runTask(Step::Send);
  }
}

void MessionGO::runTask(Step from) {
  Step step = from;
  for (;;) {
    if (step == Step::Send) {
      const bool sent = CFTP.sendfile(CurrentTask_.LocalFile(), remotePath(),
                                      CurrentTask_.UpLoadState() == MessionInfo::kStateFailed);
      CFTP.closeFTP();
      if (!sent) {
        const bool stopped = !Running_;
        if (stopped) playSound("sound/security.wav");
        CurrentTask_.setUpLoadState(MessionInfo::kStateFailed);
        CurrentTask_.SaveMession();
        emit StutesChange(stopped ? QStringLiteral("用户停止了上传任务。") : QStringLiteral("文件上传失败。"));
        finish(stopped ? Outcome::Stopped : Outcome::Failed);
        return;
      }
      registrationAttempts_ = 0;
    }

    emit StutesChange(QStringLiteral("添加文件到数据库...."));
    if (RegisterFile()) {
      CurrentTask_.Delete();
      retryRound_ = 0;
      finish(Outcome::Registered);
      emit StutesChange(QStringLiteral("文件上传成功."));
      playSound("sound/security.wav");
      emit StutesChange(QStringLiteral("更新用户信息....."));
      SubM::RefreshUserInfo();
      emit StutesChange(QStringLiteral("完成."));
      return;
    }
    if (++registrationAttempts_ <= 3) {
      step = Step::Register;
      continue;
    }
    CurrentTask_.setUpLoadState(MessionInfo::kStateExcluded);
    if (++repeatedSendings_ > 10) {
      CurrentTask_.SaveMession();
      finish(Outcome::Excluded);
      return;
    }
    emit StutesChange(QStringLiteral("正在尝试(10)...."));
    step = Step::Send;
  }
}

void MessionGO::Abort() {
  CFTP.closeFTP();
  Running_ = false;
}

void MessionGO::finish(Outcome outcome) {
  lastOutcome_ = outcome;
  emit FileUpLoadFinished();
}

qint64 MessionGO::retryDelayMs(int round, int firstMs, int maxMs) {
  qint64 delay = std::max(firstMs, 0);
  for (int i = 0; i < round && delay < maxMs; ++i) delay *= 2;
  return std::min<qint64>(delay, std::max(maxMs, firstMs));
}

bool MessionGO::waitBeforeRetry() {
  const qint64 delay = retryDelayMs(retryRound_, firstRetryDelayMs_, maxRetryDelayMs_);
  ++retryRound_;
  emit StutesChange(QStringLiteral("等待 %1 秒后重试....").arg((delay + 999) / 1000));
  QElapsedTimer clock;
  clock.start();
  while (Running_ && clock.elapsed() < delay) EventWait::step();
  return Running_;
}

QString MessionGO::remotePath() const {
  return Variable::CurUser.LoginName + QLatin1Char('/') + CurrentTask_.RemoteFileName();
}

bool MessionGO::RegisterFile() {
  const Variable::UserInfo& user = Variable::CurUser;
  const QByteArray body = CurrentTask_.getPostString().toUtf8();
  const QUrl address = HttpSession::requestUrl(Variable::ClientBase() + QStringLiteral("NewFile.asp?pMode=1&username=") +
                                               SubM::UrlEncode(user.LoginName) + QStringLiteral("&password=") + user.PassMD5);
  // The body is ASCII, so its length in characters is its length in bytes; the byte count is
  // what the server reads by.
  const HttpSession::Headers headers = {
      {"CATCH-CONTROL", "NO-CACHE"},
      {"CONTENT-TYPE", "application/x-www-form-urlencoded"},
      {"CONTENT-LENGTH", QByteArray::number(body.size())},
  };
  const HttpSession::Reply reply = HttpSession::instance().post(address, body, headers);
  return reply.completed && reply.status == 200 && Cp936::decode(reply.body) == QLatin1String("OK");
}

void MessionGO::onError(const QString& message) { emit StutesChange(message); }

void MessionGO::onStateChanged(const QString& state) { emit StutesChange(state); }

void MessionGO::onSendProcess(qint64 lByte) { SendBytes_ = qint32(std::clamp<qint64>(lByte, 0, INT32_MAX)); }
