/*
 * Takes an upload from a picked path to a stored task, stopping at the first rule that fails.
 * pickFile fills the record step by step, and its order matters because the tag is read from the
 * stored path and the service is then asked about that tag. chooseStorageMode settles the lock
 * fields. submit changes nothing in the task: it asks the local-file and tag rules again, adds the
 * rules that depend on the user's input, and then hands the task to AddMession.
 */
#include "client/tasks/UploadChecks.h"

#include <QUrl>

#include "client/digest/FileTag.h"
#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"
#include "client/tasks/UpQuerer.h"

namespace UploadChecks {

PickResult pickFile(MessionInfo& task, const QString& path) {
  task = MessionInfo();
  task.setLocalFile(path);

  if (const QString reason = UpQuerer::CheckLocalFile(task.LocalFile()); !reason.isEmpty()) {
    frontend().notice(reason);
    return PickResult::Refused;
  }
  task.setFETag(SubM::GetFileTag(task.LocalFile()));
  if (task.FETag().trimmed().isEmpty()) {
    frontend().messageBox(kTagFailedText, kProgramTitle, MsgIcon::Critical, MsgButtons::Ok);
    return PickResult::TagFailed;
  }
  const QString answer = UpQuerer::CheckFileTag(task.FETag());
  const auto number = UpQuerer::tagAnswerNumber(answer);
  // A number, even 0, means the tag may go on; without one the answer is turned into the refusal
  // text. With 812 the notice links to fileview-812.html and FID becomes 812; with 0 there is no
  // notice.
  if (!number) {
    frontend().notice(UpQuerer::tagRefusal(answer));
    return PickResult::Refused;
  }
  if (*number != 0) {
    frontend().notice(QStringLiteral("已存在的文件，您可以继续上传，但是文件被下载时您将不会获得任何金币。\r\n") +
                      Variable::SiteRoot() + QStringLiteral("fileview-") + QString::number(*number) +
                      QStringLiteral(".html"));
  }
  task.setFID(*number);
  if (task.FileSize() <= 0) {
    frontend().notice(QStringLiteral("空文件或文件太大，请分卷后上传。"));
    return PickResult::Refused;
  }
  if (const QString reason = UpQuerer::CheckFileType(task.FileExt()); !reason.isEmpty()) {
    frontend().notice(reason);
    return PickResult::Refused;
  }
  // A file exactly as large as the free space still passes.
  if (UpQuerer::freeSpace() < double(task.FileSize())) {
    frontend().notice(QStringLiteral("空间不足"));
    return PickResult::Refused;
  }
  return PickResult::Accepted;
}

qint16 chooseStorageMode(MessionInfo& task, qint16 mode) {
  QString password;
  if (mode == 2) {
    password = frontend().inputBox(kLockPrompt, kLockTitle, QUrl(Variable::SiteRoot()).host()).value_or(QString());
    // A lock without a password never reaches the task. The other modes store the null password,
    // which clears the value of an earlier lock.
    if (password.isEmpty()) mode = 0;
  }
  task.setFLockType(mode);
  task.setFLockValue(password);
  return mode;
}

SubmitResult submit(const MessionInfo& task) {
  if (const QString reason = UpQuerer::CheckLocalFile(task.LocalFile()); !reason.isEmpty()) {
    frontend().notice(reason);
    return SubmitResult::Refused;
  }
  if (const QString answer = UpQuerer::CheckFileTag(task.FETag()); !UpQuerer::tagAnswerNumber(answer)) {
    frontend().notice(UpQuerer::tagRefusal(answer));
    return SubmitResult::Refused;
  }
  if (const QString reason = UpQuerer::CheckContent(task.Content()); !reason.isEmpty()) {
    frontend().notice(reason);
    return SubmitResult::Refused;
  }
  if (task.pTypeID() == 0 || task.mTypeID() == 0) {
    frontend().notice(QStringLiteral("分类必须选择"));
    return SubmitResult::Refused;
  }
  if (Variable::CurUser.Flower < Variable::CurUser.Egg) {
    frontend().notice(QStringLiteral("您的鸡蛋太多(鸡蛋数大于鲜花数)，不能上传文件。"));
    return SubmitResult::Refused;
  }
  // Asked last, so the user is not questioned about a task that an earlier rule refuses.
  if (task.Content().isEmpty() &&
      frontend().messageBox(QStringLiteral("不填写任何简介信息，您的文件将不会通过审核，要继续么？"), kProgramTitle,
                            MsgIcon::Exclamation, MsgButtons::YesNo) == MsgAnswer::No) {
    return SubmitResult::Refused;
  }
  return task.AddMession() ? SubmitResult::Stored : SubmitResult::NotStored;
}

}  // namespace UploadChecks
