#include "client/session/HeadPicture.h"

#include <QSaveFile>
#include <QUrl>

#include "platform/GetPathPart.h"
#include "client/service/HttpSession.h"
#include "client/state/Variable.h"
#include "platform/Paths.h"

namespace {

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
    if (!sitePath.isEmpty()) WriteLog(QStringLiteral("{Variable.DownloadHeadPic()} 头像地址无效：%1"), {sitePath.left(200)});
    return {};
  }
  const QString local = Paths::dataFolder() + QLatin1Char('/') + name;
  QString site = SiteRoot();
  if (site.endsWith(QLatin1Char('/'))) site.chop(1);
  const HttpSession::Reply reply = HttpSession::instance().get(HttpSession::requestUrl(site + sitePath), {},
                                                                  HttpSession::kPictureLimitBytes);
  if (!reply.completed || reply.status != 200) {
    if (!reply.problem.isEmpty()) WriteLog(QStringLiteral("{Variable.DownloadHeadPic()} 头像下载失败：") + reply.problem);
    return local;
  }
  QSaveFile file(local);
  // Readable by all, writable by the user alone, whatever the umask.
  if (file.open(QIODevice::WriteOnly) &&
      file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther) &&
      file.write(reply.body) == reply.body.size()) {
    file.commit();
  }
  return local;
}

}  // namespace Variable
