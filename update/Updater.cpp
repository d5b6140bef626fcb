#include "update/Updater.h"

#include <cstdio>
#include <limits>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/GetPathPart.h"
#include "platform/ClientProgram.h"
#include "update/Minisign.h"
#include "update/UpdateSettings.h"

namespace {

// A minisign signature file is a few hundred bytes.
constexpr qint64 kMaxSignatureBytes = 4096;
constexpr qint64 kMaxClientBytes = std::numeric_limits<qint32>::max();

}  // namespace

const QString Updater::kVerifyFailed = QStringLiteral("更新文件校验失败，未作任何更改。");

Updater::Updater(const QString& folder, const QString& host, int port, const QString& path, QObject* parent)
    : QObject(parent),
      folder_(folder),
      host_(host),
      port_(port),
      path_(path),
      temporary_(folder + QStringLiteral("/~") + SubM::GetPathPart(path, 0, true) + QStringLiteral(".tmp")) {
  retry_.setSingleShot(true);
  connect(&client_, &HandGet::Connecting, this,
          [this](const QString& host) { emit StatusText(QStringLiteral("正在连接到") + host + QStringLiteral("....")); });
  connect(&client_, &HandGet::Sending, this, [this] { emit StatusText(QStringLiteral("发送请求....")); });
  connect(&client_, &HandGet::Progress, this, &Updater::Progress);
  connect(&client_, &HandGet::Done, this, &Updater::onClientDone);
  connect(&client_, &HandGet::Failed, this, &Updater::onClientFailed);
  connect(&signatureGet_, &HandGet::Done, this, &Updater::verifyAndReplace);
  connect(&signatureGet_, &HandGet::Failed, this, &Updater::onSignatureFailed);
}

void Updater::start() { fetchClient(); }

void Updater::stop() {
  retry_.stop();
  retry_.disconnect();
  client_.stop();
  signatureGet_.stop();
}

void Updater::fetchClient() { client_.start(host_, port_, path_, &temporary_, kMaxClientBytes); }

void Updater::onClientDone() {
  // On disk before anything relies on it, so a crash after the rename keeps a whole client.
  temporary_.makeDurable();
  emit StatusText(QStringLiteral("下载完成,正在操作 请稍候."));
  delay_.reset();
  fetchSignature();
}

void Updater::fetchSignature() {
  signatureGet_.start(host_, port_, path_ + QStringLiteral(".minisig"), &signature_, kMaxSignatureBytes);
}

void Updater::onClientFailed(HandGet::Failure kind, const QString& description) {
  emit StatusText(kind == HandGet::Failure::Transport ? QStringLiteral("SOCKET ERROR:") + description
                                                      : tr("下载失败: %1").arg(description));
  retryLater(&Updater::fetchClient);
}

void Updater::onSignatureFailed(HandGet::Failure kind, const QString& description) {
  if (kind == HandGet::Failure::Refused) return refuse(tr("没有取得签名文件（%1）").arg(description));
  emit StatusText(QStringLiteral("SOCKET ERROR:") + description);
  retryLater(&Updater::fetchSignature);
}

void Updater::retryLater(void (Updater::*attempt)()) {
  retry_.disconnect();
  connect(&retry_, &QTimer::timeout, this, attempt);
  retry_.start(delay_.next());
}

void Updater::verifyAndReplace() {
  const auto key = UpdateSettings::trustedKey(folder_);
  if (!key) return refuse(tr("没有可用的更新公钥"));
  const auto signature = Minisign::parseSignature(signature_.data());
  if (!signature) return refuse(tr("签名文件无法识别"));
  // The file was hashed as it was written.
  switch (Minisign::verifyHash(temporary_.hash(), *signature, *key)) {
    case Minisign::Verdict::Good:
      return replaceClient();
    case Minisign::Verdict::WrongKey:
      return refuse(tr("签名不是用受信任的密钥做的"));
    case Minisign::Verdict::BadSignature:
      return refuse(tr("文件与签名不符"));
    case Minisign::Verdict::BadTrustedComment:
      return refuse(tr("签名的可信注释已被改动"));
    case Minisign::Verdict::Unreadable:
      return refuse(tr("无法读取下载的文件"));
  }
}

void Updater::refuse(const QString& reason) {
  QFile::remove(temporary_.fileName());
  const QString message = kVerifyFailed + QLatin1Char('\n') + reason;
  emit StatusText(kVerifyFailed);
  emit VerifyFailed(message);
}

void Updater::KillFile(const QString& folder, const QString& keepName) {
  for (const QString& program : ClientProgram::clientPrograms(folder)) {
    if (QFileInfo(program).fileName() != keepName) QFile::remove(program);
  }
}

void Updater::replaceClient() {
  const QString client = folder_ + QStringLiteral("/veltro.exe");
  // The verified file is renamed over the client in one step: at every moment a whole client
  // (old or new) is in place. Each step below goes on when the one before failed.
  QFile::setPermissions(temporary_.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
  const bool placed = std::rename(QFile::encodeName(temporary_.fileName()).constData(),
                                  QFile::encodeName(client).constData()) == 0;
  // Without the new client in place the old ones stay, so the folder keeps a working client.
  if (placed) KillFile(folder_, QStringLiteral("veltro.exe"));
  QCoreApplication::processEvents();
  const QString extension = SubM::GetPathPart(SubM::GetPathPart(path_, 0, true), 1, true).toLower();
  if (placed && (extension == QStringLiteral("exe") || extension == QStringLiteral("bin"))) {
    QProcess::startDetached(client, {QStringLiteral("reinstall")}, folder_);
  }
  QFile::remove(temporary_.fileName());
  emit Finished();
}
