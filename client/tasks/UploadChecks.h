#pragma once

#include <QString>

#include "client/tasks/MessionInfo.h"

// The upload panel's checks that need no window, shared by the window client and veltroctl:
// accepting a picked file, and the checks of a submission before the task is stored. Every
// message goes to the front end's notice window, the tag failure to a message box.
namespace UploadChecks {

enum class PickResult {
  Accepted,   // the task holds the file, its tag and the service's file number
  Refused,    // a rule refused the file; the caller drops the prepared task
  TagFailed,  // no tag could be computed; the task keeps the file, the choices stay disabled
};

// A picked file: task becomes a new record for path, then the local-file rule, the file tag,
// the service's answer about the tag (a file it already holds is still accepted, with its
// number in FID), the size, the type and the free space.
PickResult pickFile(MessionInfo& task, const QString& path);
// The message of a file without a tag.
inline const QString kTagFailedText = QStringLiteral("获取文件标识信息失败，请确定文件是否存在。");

// The storage mode the user picked for task: 0 shared, 1 private, 2 locked. A lock asks for
// its password through the front end's input box; an empty answer or a cancel stores the file
// shared. Sets FLockType and FLockValue and returns the mode that holds.
qint16 chooseStorageMode(MessionInfo& task, qint16 mode);
// The input box of a lock.
inline const QString kLockPrompt = QStringLiteral("请输入密码");
inline const QString kLockTitle = QStringLiteral("文件加锁");

enum class SubmitResult {
  Stored,     // the task was added to the store
  Refused,    // a check refused it (the message was shown) or the user said No
  NotStored,  // the store could not take it (the run log says why)
};

// The submission of a prepared task whose Content the caller has read from the editor: the
// local-file rule, the tag, the description, the categories, eggs against flowers, the question
// for an empty description, then AddMession.
SubmitResult submit(const MessionInfo& task);

}  // namespace UploadChecks
