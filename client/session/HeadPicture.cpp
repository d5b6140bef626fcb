/*
 * Fetches the account's head picture and stores it in the data folder under the last part of its
 * site path. The path and name are checked before any request; after that the local path is
 * returned whether or not the download and the saving worked, so an earlier picture stays usable.
 */
#include "client/session/HeadPicture.h"

#include "client/service/LookupRequests.h"
#include "client/state/Variable.h"
#include "platform/GetPathPart.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

namespace {

// The extension is compared in lower case, so "A1.JPG" passes; a name that starts with a dot or
// holds a backslash does not.
bool isPictureName(const QString& name) {
  static const QStringList kExtensions = {QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("bmp")};
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('\\'))) return false;
  return kExtensions.contains(SubM::GetPathPart(name, 1, true).toLower());
}

}  // namespace

namespace Variable {

QString DownloadHeadPic() {
  const QString sitePath = CurUser.HeadPic;
  const QString name = SubM::GetPathPart(sitePath, 0, true);
  if (!sitePath.startsWith(QLatin1Char('/')) || !isPictureName(name)) {
    // An empty path just means there is no picture to fetch, so it is not logged; a logged path is
    // cut to 200 characters.
    if (!sitePath.isEmpty())
      WriteLog(QStringLiteral("{Variable.DownloadHeadPic()} 头像地址无效：%1"), {sitePath.left(200)});
    return {};
  }
  const QString local = Paths::dataFolder() + QLatin1Char('/') + name;
  const SubM::RawReply reply = SubM::HeadPic(sitePath);
  if (!reply.received) {
    if (!reply.problem.isEmpty())
      WriteLog(QStringLiteral("{Variable.DownloadHeadPic()} 头像下载失败：") + reply.problem);
    return local;
  }
  // Readable by all, writable by the user alone. A picture that cannot be stored keeps the one
  // shown before.
  if (const SaveFile::Result saved = SaveFile::replace(local, reply.body, AtomicFile::Access::Shared); !saved) {
    WriteLog(QStringLiteral("{Variable.DownloadHeadPic()} 头像无法保存：") + saved.problem);
  }
  return local;
}

}  // namespace Variable
