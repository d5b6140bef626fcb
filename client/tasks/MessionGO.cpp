#include "client/tasks/MessionGO.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QFileInfo>

#include "client/frontend/Frontend.h"
#include "client/service/SessionRequests.h"
#include "client/service/UploadRequests.h"
#include "client/state/Variable.h"
#include "client/tasks/FtpAccount.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/RemoteFileQuestion.h"
#include "client/tasks/RunLock.h"
#include "client/tasks/TaskRecord.h"
#include "client/tasks/UpQuerer.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Seconds the FTP connection waits for each answer of the server before it takes the server
// for gone: long enough for a busy server, short enough that a dead one does not hold the run.
constexpr int kFtpTimeoutSeconds = 10;
// A refused registration is posted again at once this many times (so four attempts in a row):
// the service may not have seen the uploaded file yet.
constexpr int kRegistrationRetries = 3;
// After that the file is sent again, up to this many times per task, before the task is given
// up (saved as excluded) rather than sent forever to a service that keeps refusing it.
constexpr int kMaxRepeatedSendings = 10;
// A wait is announced in whole seconds, rounded up so it is never announced shorter.
constexpr qint64 kMsPerSecond = 1000;

void playSound(const char* relative) { Variable::PlaySoundFile(Paths::dataPath(QString::fromLatin1(relative))); }

// The removals of registered tasks the store still holds back reach the file when a run ends.
struct StoreWrittenAtEnd {
  ~StoreWrittenAtEnd() { MessionStore().flush(); }
};

}  // namespace

MessionGO::MessionGO(QObject* parent) : QObject(parent) {
  connect(&CFTP, &ftpCtrl::Error, this, &MessionGO::onError);
  connect(&CFTP, &ftpCtrl::fStateChanged, this, &MessionGO::onStateChanged);
  connect(&CFTP, &ftpCtrl::fSendProcess, this, &MessionGO::onSendProcess);
  CFTP.setRemoteFileAsk(&RemoteFileQuestion::ask);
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
  runQueue();
  emit RunEnded();
}

void MessionGO::runQueue() {
  const RunLock runLock;
  if (!runLock.held()) {
    emit StutesChange(RunLock::kBusyMessage);
    return;
  }
  const StoreWrittenAtEnd storeWritten;  // before the run lock is given up
  // Removals an earlier run could not write get a new chance; they must be in the file before
  // this run judges what is left to do.
  MessionStore().flush();
  QString problem;
  const QSet<QString> stored = MessionStore().tags(&problem);
  if (problem.isEmpty()) TaskRecord::removeOrphans(stored);
  Running_ = true;
  failedThisRound_.clear();
  unreadable_.clear();
  retryRound_ = 0;

  while (Running_ && takeNext()) {
    if (const QString unwritable = MessionStore().writeProblem(); !unwritable.isEmpty()) {
      stopUnwritable(unwritable);
      break;
    }
    // The run asks the service about the tag; the task judges with the answer.
    const QString reasons = CurrentTask_.ifCanAccept(UpQuerer::CheckFileTag(CurrentTask_.FETag()));
    if (!reasons.isEmpty()) {
      emit StutesChange(QStringLiteral("文件由于以下原因，从当前任务中排除：") + kCrLf + reasons);
      // Saved before the event, so that a list refilled by its handler shows the new state.
      CurrentTask_.setUpLoadState(MessionInfo::kStateExcluded);
      CurrentTask_.SaveMession();
      finish(Outcome::Excluded);
      continue;
    }
    // A run that ended between the registration and the deletion: the service holds the file.
    const TaskRecord record = TaskRecord::load(CurrentTask_.FETag());
    // A process that ended while a registration was on its way: the service may hold the file.
    const bool perhapsRegistered = record.registrationSent() && CurrentTask_.FID() == 0;
    if (record.registered() || (perhapsRegistered && serviceHoldsTag().value_or(false))) {
      emit StutesChange(QStringLiteral("文件已经登记，删除任务。"));
      onRegistered();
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
      TaskRecord::load(CurrentTask_.FETag()).remove();
      emit StutesChange(QStringLiteral("文件不存在，删除任务。"));
      finish(Outcome::Missing);
      continue;
    }

    SendBytes_ = 0;
    FileName_ = CurrentTask_.FileName();
    FileSize_ = CurrentTask_.FileSize();
    openFtp();
    runTask(Step::Send);
  }
}

bool MessionGO::takeNext() {
  for (;;) {
    QString problem;
    std::optional<QString> badTag;
    std::optional<MessionInfo> next = MessionStore().getNext(failedThisRound_ + unreadable_, &problem, &badTag);
    if (next) {
      CurrentTask_ = std::move(*next);
      return true;
    }
    if (badTag) {
      // One record that cannot be read must not hold up the tasks behind it.
      unreadable_.insert(*badTag);
      CurrentTask_ = MessionInfo();
      CurrentTask_.setFETag(*badTag);
      emit StutesChange(QStringLiteral("任务记录无法读取，跳过：") + problem);
      finish(Outcome::Failed);
      continue;
    }
    if (!problem.isEmpty()) {
      Running_ = false;
      CurrentTask_ = MessionInfo();
      emit StutesChange(QStringLiteral("任务列表无法读取：") + problem);
      finish(Outcome::Failed);
      return false;
    }
    if (failedThisRound_.isEmpty() || !retryFailedTasks_) {
      Running_ = false;
      playSound("sound/ok.wav");
      return false;
    }
    // Only tasks that failed are left: without a pause a refusing service or a dead FTP server
    // would be asked again and again at once. A stop during the pause ends the run quietly.
    if (!waitBeforeRetry()) return false;
    failedThisRound_.clear();
  }
}

void MessionGO::openFtp() {
  CFTP.setftphost(ServerIP());
  CFTP.setftpport(ServerPort());
  CFTP.setftpuser(User());
  CFTP.setftppassword(PassWord());
  CFTP.setTimeout(kFtpTimeoutSeconds);
  // Neither result is judged: an existing folder is normal, and a failed connection shows in
  // the sending.
  CFTP.ftpConnect();
  CFTP.fcMKD(Variable::CurUser.LoginName);
}

bool MessionGO::prepareSending(bool* resume) {
  const QString local = CurrentTask_.LocalFile();
  const QString remote = remotePath();
  TaskRecord record = TaskRecord::load(CurrentTask_.FETag());
  // The server's copy continues only what this task itself sent of this very file.
  *resume = record.sendingOf(local, remote);
  // A file this task sent to that path before: when the local file changed since, what the
  // server holds is no prefix of it. A file at any other path is not this task's to remove.
  const bool ours = record.exists() && record.remotePath() == remote;
  if (!*resume && ours) CFTP.fcDELE(remote);
  record.noteSending(local, remote);
  sentLength_ = QFileInfo(local).size();
  return ours;
}

bool MessionGO::settleEqualFile() {
  // The server holds a file of this name and size that this task did not send: it is not taken
  // for ours unasked.
  switch (
      frontend().messageBox(ftpCtrl::kSameNameQuestion, kProgramTitle, MsgIcon::Exclamation, MsgButtons::YesNoCancel)) {
    case MsgAnswer::No: return true;
    case MsgAnswer::Cancel: emit StutesChange(QStringLiteral("User Cancel.")); return false;
    default: break;
  }
  CFTP.fcDELE(remotePath());
  return CFTP.sendfile(CurrentTask_.LocalFile(), remotePath(), false);
}

void MessionGO::runTask(Step from) {
  Step step = from;
  for (;;) {
    if (step == Step::Send) {
      bool resume = false;
      const bool ours = prepareSending(&resume);
      SendBytes_ = 0;
      sending_ = true;
      bool sent = CFTP.sendfile(CurrentTask_.LocalFile(), remotePath(), resume);
      sending_ = false;
      // Nothing travelled: the server already had a file of that size.
      if (sent && !ours && SendBytes_ == 0) sent = settleEqualFile();
      CFTP.closeFTP();
      // A stop during the sending: reported by Abort already, or now.
      if (stopReported_ || (!sent && !Running_)) {
        if (!stopReported_) reportStopped();
        stopReported_ = false;
        return;
      }
      if (!sent) {
        CurrentTask_.setUpLoadState(MessionInfo::kStateFailed);
        CurrentTask_.SaveMession();
        failedThisRound_.insert(CurrentTask_.FETag());
        emit StutesChange(QStringLiteral("文件上传失败。"));
        finish(Outcome::Failed);
        return;
      }
      registrationAttempts_ = 0;
    }

    if (step == Step::Send && QFileInfo(CurrentTask_.LocalFile()).size() != sentLength_) {
      // What the server holds is not the file as it is now: registering it would describe another
      // file, and sending it again would race the writer once more.
      const qint64 now = QFileInfo(CurrentTask_.LocalFile()).size();
      CurrentTask_.setUpLoadState(MessionInfo::kStateFailed);
      CurrentTask_.SaveMession();
      failedThisRound_.insert(CurrentTask_.FETag());
      emit StutesChange(
          QStringLiteral(
              "文件在上传过程中被改动（大小由 %1 字节变为 %2 字节），没有登记，任务结束。请在文件不再改动后重新上传。")
              .arg(sentLength_)
              .arg(now));
      finish(Outcome::Failed);
      return;
    }
    emit StutesChange(QStringLiteral("添加文件到数据库...."));
    const Registration outcome = attemptRegistration();
    if (outcome == Registration::Stopped) return;
    if (outcome == Registration::Held) {
      retryRound_ = 0;
      emit StutesChange(QStringLiteral("文件已经登记，删除任务。"));
      onRegistered();
      return;
    }
    if (outcome == Registration::Done) {
      retryRound_ = 0;
      onRegistered();
      emit StutesChange(QStringLiteral("文件上传成功."));
      playSound("sound/security.wav");
      emit StutesChange(QStringLiteral("更新用户信息....."));
      SubM::RefreshUserInfo();
      emit StutesChange(QStringLiteral("完成."));
      return;
    }
    emit StutesChange(QStringLiteral("文件登记失败：") + lastRefusal_);
    if (++registrationAttempts_ <= kRegistrationRetries) {
      step = Step::Register;
      continue;
    }
    CurrentTask_.setUpLoadState(MessionInfo::kStateExcluded);
    if (++repeatedSendings_ > kMaxRepeatedSendings) {
      CurrentTask_.SaveMession();
      finish(Outcome::Excluded);
      return;
    }
    emit StutesChange(QStringLiteral("正在尝试(10)...."));
    // The sending closed its connection: the new one needs its own.
    openFtp();
    step = Step::Send;
  }
}

void MessionGO::onRegistered() {
  // Noted before the task leaves the store, so a crash in between never registers it twice.
  TaskRecord record = TaskRecord::load(CurrentTask_.FETag());
  record.noteRegistered();
  deleteRegisteredTask();
  finish(Outcome::Registered);
}

MessionGO::Registration MessionGO::attemptRegistration() {
  // A task whose file the service held from the start always finds its tag held: for it, asking
  // tells nothing.
  const bool mayBeHeld = CurrentTask_.FID() == 0 && TaskRecord::load(CurrentTask_.FETag()).registrationSent();
  if (mayBeHeld) {
    const std::optional<bool> held = serviceHoldsTag();
    if (!held) {
      lastRefusal_ = QStringLiteral("无法向服务器确认文件是否已经登记");
      return Registration::Failed;
    }
    if (*held) return Registration::Held;
  } else if (!noteRegistrationSent()) {
    return Registration::Stopped;
  }
  return RegisterFile() ? Registration::Done : Registration::Failed;
}

std::optional<bool> MessionGO::serviceHoldsTag() {
  // The service answers a tag it holds with the file's number, one it does not with 0.
  const std::optional<qint32> fid = UpQuerer::tagAnswerNumber(UpQuerer::CheckFileTag(CurrentTask_.FETag()));
  if (!fid) return std::nullopt;
  return *fid > 0;
}

bool MessionGO::noteRegistrationSent() {
  for (int attempt = 1;; ++attempt) {
    TaskRecord record = TaskRecord::load(CurrentTask_.FETag());
    if (record.noteRegistrationSent()) return true;
    if (attempt >= MessionStore::kWriteAttempts || !pause(MessionStore::kWriteRetryMs)) break;
  }
  stopUnwritable(QStringLiteral("任务记录无法写入（") + TaskRecord::folderFor(MessionStore().path()) +
                 QStringLiteral("）"));
  return false;
}

void MessionGO::stopUnwritable(const QString& problem) {
  Running_ = false;
  const QString text = QStringLiteral("磁盘已满或无法写入，上传已停止：") + problem;
  Variable::WriteLog(QStringLiteral("{MessionGO.GO()} ") + text);
  emit StutesChange(text);
  finish(Outcome::Failed);
}

bool MessionGO::pause(qint64 ms) {
  QElapsedTimer clock;
  clock.start();
  while (Running_ && clock.elapsed() < ms) EventWait::step();
  return Running_;
}

bool MessionGO::deleteRegisteredTask() {
  // The record goes only once the file no longer lists the task: until then a crash brings the
  // task back, and the record keeps it from being registered twice.
  const QString tag = CurrentTask_.FETag();
  return MessionStore().Delete(tag, MessionStore::Write::Soon, [tag] { TaskRecord::load(tag).remove(); });
}

void MessionGO::Abort() {
  const bool stopsSending = Running_ && sending_ && !stopReported_;
  Running_ = false;
  // The task, the texts and the store show the stop at once; the connection's goodbyes below
  // may wait on a server that answers ABOR only once the data connection is gone.
  if (stopsSending) reportStopped();
  CFTP.closeFTP();
}

void MessionGO::reportStopped() {
  stopReported_ = true;
  playSound("sound/security.wav");
  CurrentTask_.setUpLoadState(MessionInfo::kStateFailed);
  CurrentTask_.SaveMession();
  failedThisRound_.insert(CurrentTask_.FETag());
  emit StutesChange(QStringLiteral("用户停止了上传任务。"));
  finish(Outcome::Stopped);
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
  emit StutesChange(QStringLiteral("等待 %1 秒后重试....").arg((delay + kMsPerSecond - 1) / kMsPerSecond));
  return pause(delay);
}

QString MessionGO::remotePath() const {
  return Variable::CurUser.LoginName + QLatin1Char('/') + CurrentTask_.RemoteFileName();
}

bool MessionGO::RegisterFile() {
  const SubM::FileRegistration registration = SubM::NewFile(CurrentTask_.getPostString());
  if (!registration.registered) lastRefusal_ = registration.refusal;
  return registration.registered;
}

// Once a stop is shown, what the connection says while it closes does not replace it.
void MessionGO::onError(const QString& message) {
  if (!stopReported_) emit StutesChange(message);
}

void MessionGO::onStateChanged(const QString& state) {
  if (!stopReported_) emit StutesChange(state);
}

void MessionGO::onSendProcess(qint64 lByte) { SendBytes_ = qint32(std::clamp<qint64>(lByte, 0, INT32_MAX)); }
