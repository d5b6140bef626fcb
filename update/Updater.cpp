#include "update/Updater.h"

#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/ClientProgram.h"
#include "platform/ClientVersion.h"
#include "platform/GetPathPart.h"
#include "update/SignedVersion.h"
#include "update/UpdateSettings.h"

namespace {

// A minisign signature file is a few hundred bytes.
constexpr qint64 kMaxSignatureBytes = 4096;

}  // namespace

const QString Updater::kVerifyFailed = QStringLiteral("更新文件校验失败，未作任何更改。");
const QString Updater::kCannotCheck = QStringLiteral("无法检查更新，未作任何更改。");
const QString Updater::kDownloadFailed = QStringLiteral("下载更新失败，未作任何更改。");

Updater::Updater(const QString& folder, const QString& host, int port, const QString& path, const UpdateLimits& limits,
                 QObject* parent)
    : QObject(parent),
      folder_(folder),
      host_(host),
      port_(port),
      path_(path),
      limits_(limits),
      temporary_(folder + QStringLiteral("/veltro.exe"),
                 folder + QStringLiteral("/~") + SubM::GetPathPart(path, 0, true) + QStringLiteral(".tmp")),
      delay_(limits.firstRetryMs, limits.longestRetryMs) {
  retry_.setSingleShot(true);
  connect(&client_, &HandGet::Connecting, this, [this](const QString& peer) {
    emit StatusText(QStringLiteral("正在连接到") + peer + QStringLiteral("...."));
  });
  connect(&client_, &HandGet::Sending, this, [this] { emit StatusText(QStringLiteral("发送请求....")); });
  connect(&client_, &HandGet::Progress, this, &Updater::Progress);
  connect(&client_, &HandGet::Done, this, &Updater::onClientDone);
  connect(&client_, &HandGet::Failed, this, [this](HandGet::Failure kind, const QString& description) {
    onFailed(kind, description, &Updater::fetchClient);
  });
  connect(&signatureGet_, &HandGet::Done, this, &Updater::verifyAndReplace);
  connect(&signatureGet_, &HandGet::Failed, this, [this](HandGet::Failure kind, const QString& description) {
    if (kind == HandGet::Failure::Permanent) return refuse(tr("没有取得签名文件（%1）").arg(description));
    onFailed(kind, description, &Updater::fetchSignature);
  });
}

void Updater::start() {
  // Both are known before the download, so an update that could never be accepted costs none.
  key_ = UpdateSettings::trustedKey(folder_);
  if (!key_) return cannotCheck(tr("没有可用的更新公钥"));
  const auto installed = ClientVersion::installedIn(folder_);
  if (!installed) return cannotCheck(tr("无法确定已安装的客户端版本"));
  installed_ = *installed;
  fetchClient();
}

void Updater::stop() {
  retry_.stop();
  retry_.disconnect();
  client_.stop();
  signatureGet_.stop();
}

void Updater::fetchClient() {
  client_.start(host_, port_, path_, &temporary_, {limits_.connectMs, limits_.idleMs, limits_.maxClientBytes});
}

void Updater::onClientDone() {
  // On disk before anything relies on it, so a crash after the rename keeps a whole client; a
  // disk that cannot take it (full) ends the update with nothing changed.
  if (const int error = temporary_.finish()) {
    return giveUp(tr("无法写入临时文件（%1）").arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  emit StatusText(QStringLiteral("下载完成,正在操作 请稍候."));
  delay_.reset();
  failedAttempts_ = 0;
  fetchSignature();
}

void Updater::fetchSignature() {
  signatureGet_.start(host_, port_, path_ + QStringLiteral(".minisig"), &signature_,
                      {limits_.connectMs, limits_.idleMs, kMaxSignatureBytes});
}

void Updater::onFailed(HandGet::Failure kind, const QString& description, void (Updater::*attempt)()) {
  if (kind == HandGet::Failure::Permanent) return giveUp(description);
  if (++failedAttempts_ >= limits_.attempts) {
    return giveUp(tr("试了 %1 次仍然失败，请稍后再试（%2）").arg(failedAttempts_).arg(description));
  }
  emit StatusText(QStringLiteral("SOCKET ERROR:") + description);
  retryLater(attempt);
}

void Updater::retryLater(void (Updater::*attempt)()) {
  retry_.disconnect();
  connect(&retry_, &QTimer::timeout, this, attempt);
  retry_.start(delay_.next());
}

void Updater::verifyAndReplace() {
  const auto signature = Minisign::parseSignature(signature_.data());
  if (!signature) return refuse(tr("签名文件无法识别"));
  // The file was hashed as it was written.
  switch (Minisign::verifyHash(temporary_.hash(), *signature, *key_)) {
    case Minisign::Verdict::Good: break;
    case Minisign::Verdict::WrongKey: return refuse(tr("签名不是用受信任的密钥做的"));
    case Minisign::Verdict::BadSignature: return refuse(tr("文件与签名不符"));
    case Minisign::Verdict::BadTrustedComment: return refuse(tr("签名的可信注释已被改动"));
    case Minisign::Verdict::Unreadable: return refuse(tr("无法读取下载的文件"));
  }
  // A genuine but older (or the same) release, served again, must not replace a newer client.
  const auto offered = signedClientVersion(signature->trustedComment);
  if (!offered) return refuse(tr("签名没有注明 veltro.exe 的版本"));
  if (*offered <= installed_) {
    return refuse(tr("已安装 %1，下载的 %2 不是更新的版本").arg(installed_.toString(), offered->toString()));
  }
  replaceClient();
}

void Updater::refuse(const QString& reason) { endUnchanged(kVerifyFailed, kVerifyFailed + QLatin1Char('\n') + reason); }

void Updater::cannotCheck(const QString& reason) {
  endUnchanged(kCannotCheck, kCannotCheck + QLatin1Char('\n') + reason);
}

void Updater::giveUp(const QString& reason) {
  endUnchanged(kDownloadFailed, kDownloadFailed + QLatin1Char('\n') + reason);
}

void Updater::endUnchanged(const QString& statusLine, const QString& message) {
  stop();
  QFile::remove(temporary_.fileName());
  emit StatusText(statusLine);
  emit Failed(message);
}

void Updater::KillFile(const QString& folder, const QString& keepName) {
  for (const QString& program : ClientProgram::clientPrograms(folder)) {
    if (QFileInfo(program).fileName() != keepName) QFile::remove(program);
  }
}

bool Updater::startOldClient(const QString& folder) {
  const QString client = folder + QStringLiteral("/veltro.exe");
  QString program = QFileInfo(client).isFile() ? client : QString();
  if (program.isEmpty()) {
    const QStringList all = ClientProgram::clientPrograms(folder);
    if (!all.isEmpty()) program = all.first();
  }
  return !program.isEmpty() && QProcess::startDetached(program, {}, folder);
}

void Updater::replaceClient() {
  const QString client = folder_ + QStringLiteral("/veltro.exe");
  // The verified file (a program, 0755 already) is renamed over the client in one step: at every
  // moment a whole client (old or new) is in place. Each step below goes on when the one before
  // failed.
  const bool placed = temporary_.commit() == 0;
  // Without the new client in place the old ones stay, so the folder keeps a working client,
  // which is started again as the new one would have been.
  if (placed) KillFile(folder_, QStringLiteral("veltro.exe"));
  if (!placed) startOldClient(folder_);
  QCoreApplication::processEvents();
  const QString extension = SubM::GetPathPart(SubM::GetPathPart(path_, 0, true), 1, true).toLower();
  if (placed && (extension == QStringLiteral("exe") || extension == QStringLiteral("bin"))) {
    QProcess::startDetached(client, {QStringLiteral("reinstall")}, folder_);
  }
  QFile::remove(temporary_.fileName());
  emit Finished();
}
