#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "client/tasks/FtpAccount.h"
#include "client/tasks/MessionInfo.h"

// The acceptance rules of upload tasks and the readers of the task store. Each check returns ""
// when it has nothing against the task, else the reason to show as it stands.
namespace UpQuerer {

// "不允许上传的文件类型" for the script and page extensions, any case.
QString CheckFileType(const QString& ext);
// Asks the service about a tag (SubM::AcceptFileETag): the text after "Success:" or "Fail:",
// else "".
QString CheckFileTag(const QString& tag);
// Line ends or NUL in the path, name length, blocked keywords, small split-archive volumes,
// empty file.
QString CheckLocalFile(const QString& path);
// Description length, characters the service's code page cannot hold, blocked keywords.
QString CheckContent(const QString& text);

// How callers read CheckFileTag's answer: a whole number (the service's file number, 0 for a
// new file) means accepted; anything else is the reason to refuse.
std::optional<qint32> tagAnswerNumber(const QString& answer);
// The reason to show for an answer that is not a number: the answer itself, or a sentence of
// our own when the service gave nothing usable.
QString tagRefusal(const QString& answer);
// The account's free space: SpaceSize minus FileSize of CurUser; a text that does not read as
// a number counts as 0.
double freeSpace();

// The first stored task whose state is not 3; the stored task with that tag.
std::optional<MessionInfo> getNext();
std::optional<MessionInfo> getMession(const QString& tag);
// The task list's lines, one per stored task: "N(state)\tname\t\t>tag"; problem says why when
// the store could not be read.
QStringList RefreshMession(QString* problem = nullptr);

bool HasFile(const QString& path);
bool HasFolder(const QString& path);

// The upload settings of a session (SubM::UpLoadSet): on success the account is stored in
// uploadAccount() and its password marked as a secret. False for a failed request, a head other
// than "Success", fewer than four fields or a port that is not a number from 1 to 65535; the
// stored account is then left as it was.
bool LoadUploadSettings();
// The account in a reply, by the same rules.
std::optional<FtpAccount> parseUploadSettings(const QString& reply);

}  // namespace UpQuerer
