#include "client/service/UploadRequests.h"

#include "client/service/PageFetch.h"
#include "client/service/SubM.h"
#include "client/state/Encrypt_.h"
#include "client/state/Variable.h"
#include "platform/Cp936.h"

namespace {

// A refusal as the task's status line shows it: long bodies are cut.
constexpr qsizetype kRefusalLength = 200;

}  // namespace

namespace SubM {

QString AcceptFileETagAddress(const QString& tag) {
  return Variable::ClientBase() + QStringLiteral("AcceptFileETag.asp?FileETag=") + UrlEncode(tag);
}

QString AcceptFileETag(const QString& tag) {
  const QString reply = getHttpText(AcceptFileETagAddress(tag));
  const qsizetype colon = reply.indexOf(QLatin1Char(':'));
  if (colon < 0) return {};
  const QString kind = reply.left(colon);
  if (kind != QLatin1String("Success") && kind != QLatin1String("Fail")) return {};
  return reply.mid(colon + 1);
}

QString UpLoadSetAddress() { return Variable::ClientBase() + QStringLiteral("UpLoadSet.asp"); }

std::optional<UploadSettings> UpLoadSet() { return readUpLoadSet(getHttpText(UpLoadSetAddress())); }

std::optional<UploadSettings> readUpLoadSet(const QString& reply) {
  if (reply.isEmpty() || LeftOfStr(reply, QStringLiteral(":")) != QLatin1String("Success")) return std::nullopt;
  const QStringList fields = Encrypt_::Decrypt(RightOfStr(reply, QStringLiteral(":"))).split(QLatin1Char('$'));
  if (fields.size() < 4) return std::nullopt;
  bool ok = false;
  const uint port = fields.at(1).trimmed().toUInt(&ok, 10);
  // Ports above 32767 are common, so the port is kept unsigned rather than as a 16-bit integer.
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return UploadSettings{fields.at(0), quint16(port), fields.at(2), fields.at(3)};
}

QString NewFileAddress() {
  const Variable::UserInfo& user = Variable::CurUser;
  return Variable::ClientBase() + QStringLiteral("NewFile.asp?pMode=1&username=") + UrlEncode(user.LoginName) +
         QStringLiteral("&password=") + user.PassMD5;
}

FileRegistration NewFile(const QString& form) {
  // The form is ASCII (every value is percent-encoded or a digest), so its characters are its bytes.
  const HttpSession::Reply reply = PageFetch::postForm(NewFileAddress(), form.toUtf8());
  FileRegistration result;
  if (!reply.completed) {
    result.refusal = reply.problem.isEmpty() ? QStringLiteral("请求失败") : reply.problem;
    return result;
  }
  if (reply.status != 200) {
    result.refusal = QStringLiteral("HTTP %1").arg(reply.status);
    return result;
  }
  const QString answer = Cp936::decode(reply.body);
  result.registered = answer == QLatin1String("OK");
  if (!result.registered) result.refusal = answer.left(kRefusalLength);
  return result;
}

}  // namespace SubM
