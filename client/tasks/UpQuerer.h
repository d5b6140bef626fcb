#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "client/tasks/MessionInfo.h"

// The acceptance rules of upload tasks and the readers of the task store. Each check returns ""
// when it has nothing against the task, else the reason to show as it stands.
namespace UpQuerer {

// "不允许上传的文件类型" for the script and page extensions, any case.
QString CheckFileType(const QString& ext);
// Asks the service about a tag: the text after "Success:" or "Fail:", else "".
QString CheckFileTag(const QString& tag);
// Name length, blocked keywords, small split-archive volumes, empty file.
QString CheckLocalFile(const QString& path);
// Description length and blocked keywords.
QString CheckContent(const QString& text);

// How callers read CheckFileTag's answer: a whole number (the service's file number, 0 for a
// new file) means accepted; anything else is the reason to refuse.
std::optional<qint32> tagAnswerNumber(const QString& answer);
// The account's free space: SpaceSize minus FileSize of CurUser; a text that does not read as
// a number counts as 0.
double freeSpace();

// The first stored task whose state is not 3; the stored task with that tag.
std::optional<MessionInfo> getNext();
std::optional<MessionInfo> getMession(const QString& tag);
// The task list's lines, one per stored task: "N(state)\tname\t\t>tag".
QStringList RefreshMession();

bool HasFile(const QString& path);
bool HasFolder(const QString& path);

}  // namespace UpQuerer
