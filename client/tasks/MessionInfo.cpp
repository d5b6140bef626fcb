/*
 * Judges one upload task against the rules for sending and turns it into the body of its
 * registration. The file's size, name and extension come from the disk at the moment of the call,
 * so two calls can differ when the file changes in between. ifCanAccept() collects the objections,
 * and getPostString() builds the body once the file is on the server. The store methods work
 * through a temporary MessionStore on the default path and find the record by FETag_.
 */
#include "client/tasks/MessionInfo.h"

#include <QFileInfo>

#include "client/digest/Md5Encrypt.h"
#include "platform/GetPathPart.h"
#include "client/service/SubM.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/TaskRecord.h"
#include "client/tasks/UpQuerer.h"

namespace {

// One more than a qint32 can hold: 2147483647 bytes is still reported as it is, 2147483648 becomes
// 0.
constexpr qint64 kTwoGiB = qint64(1) << 31;

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// Overwrites any remote name set before, so a name of the caller's own must be set after the path.
void MessionInfo::setLocalFile(const QString& path) {
  LocalFile_ = path;
  RemoteFileName_ = SubM::GetPathPart(path, 0, true);
}

void MessionInfo::setFLockValue(const QString& password) {
  Variable::registerSecret(password);
  FLockValue_ = password;
}

bool MessionInfo::FileExists() const {
  if (LocalFile_.isEmpty()) return false;
  const QFileInfo info(LocalFile_);
  if (info.fileName().startsWith(QLatin1Char('.'))) return false;
  return info.isFile();
}

// 0 stands alike for a missing, an empty and a too large file; ifCanAccept() refuses all three
// with one reason.
qint32 MessionInfo::FileSize() const {
  if (!FileExists()) return 0;
  const qint64 size = QFileInfo(LocalFile_).size();
  return size >= 0 && size < kTwoGiB ? qint32(size) : 0;
}

QString MessionInfo::FileName() const { return FileExists() ? SubM::GetPathPart(LocalFile_, 0, false) : QString(); }

QString MessionInfo::FileExt() const { return FileExists() ? SubM::GetPathPart(LocalFile_, 1, false) : QString(); }

QString MessionInfo::getPostString() const {
  const Variable::UserInfo& user = Variable::CurUser;
  // The extension and the user name are encoded too: a name such as "a.x&FID=7" must not add
  // fields to the body. Plain names read the same either way.
  return QStringLiteral("FileName=") + SubM::UrlEncode(FileName()) + QStringLiteral("&pTypeID=") +
         QString::number(pTypeID_) + QStringLiteral("&mTypeID=") + QString::number(mTypeID_) +
         QStringLiteral("&Content=") + SubM::UrlEncode(Content_) + QStringLiteral("&FileSize=") +
         QString::number(FileSize()) + QStringLiteral("&FileETag=") + FETag_ + QStringLiteral("&FileLockType=") +
         QString::number(FLockType_) + QStringLiteral("&FileLockValue=") + Md5Encrypt::shared().Md5(FLockValue_, 16) +
         QStringLiteral("&FileExt=") + SubM::UrlEncode(FileExt()) + QStringLiteral("&FID=") + QString::number(FID_) +
         QStringLiteral("&USerName=") + SubM::UrlEncode(user.LoginName) + QStringLiteral("&password=") + user.PassMD5;
}

bool MessionInfo::Delete() const { return MessionStore().Delete(FETag_); }

bool MessionInfo::AddMession() const {
  const MessionStore store;
  // A record left by an earlier task of this file must not speak for the new one (it could say
  // the file was registered, and the new task would be removed unsent).
  QString problem;
  // tags() also returns an empty set when the store cannot be read. Without the test of problem,
  // the record of a task still in the store would then be removed.
  if (!store.tags(&problem).contains(FETag_) && problem.isEmpty()) TaskRecord::load(FETag_).remove();
  return store.AddMession(*this);
}

bool MessionInfo::SaveMession() const { return MessionStore().SaveMession(*this); }

void MessionInfo::Init() { *this = MessionInfo(); }

QString MessionInfo::ifCanAccept() const { return ifCanAccept(UpQuerer::CheckFileTag(FETag_)); }

QString MessionInfo::ifCanAccept(const QString& tagAnswer) const {
  QString reasons;
  const auto add = [&reasons](const QString& reason) { reasons += kCrLf + reason; };

  if (const QString local = UpQuerer::CheckLocalFile(LocalFile_); !local.isEmpty()) add(local);
  // Any number passes, also that of a file the service already holds; only an answer without a
  // number is refused.
  if (!UpQuerer::tagAnswerNumber(tagAnswer)) add(UpQuerer::tagRefusal(tagAnswer));
  if (const QString content = UpQuerer::CheckContent(Content_); !content.isEmpty()) add(content);
  if (pTypeID_ == 0 || mTypeID_ == 0) add(QStringLiteral("分类必须选择"));
  // Equal counts pass: 3 flowers and 3 eggs are accepted, 3 and 4 are not.
  if (Variable::CurUser.Flower < Variable::CurUser.Egg) add(QStringLiteral("您的鸡蛋太多 （鸡蛋数大于鲜花数）"));
  const qint32 size = FileSize();
  if (size <= 0) add(QStringLiteral("空文件"));
  // A file exactly as large as the free space still fits.
  if (UpQuerer::freeSpace() < double(size)) add(QStringLiteral("空间不足"));
  if (const QString type = UpQuerer::CheckFileType(FileExt()); !type.isEmpty()) add(type);
  return reasons;
}
