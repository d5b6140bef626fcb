/*
 * Exchanges session messages with server.asp: every request travels as one query string, and the
 * reply is text that getMsgType and getMsgValue take apart. LoginRequest hands its reply back
 * unread and takes the name and password as arguments; the other requests send whatever LoginName,
 * PassMD5 and pMode hold in Variable at that moment. RefreshUserInfo chains refreshdata, KeepAlive
 * and getUserInfo, and the last of these stores the account fields through applyUserInfo.
 */
#include "client/service/SessionRequests.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

#include <QLocale>
#include <QRegularExpression>

#include "client/digest/Md5Encrypt.h"
#include "client/service/SubM.h"
#include "client/frontend/Frontend.h"

namespace {

const QString kWebMessage = QStringLiteral("VELTROWEBMESSAGE");
const QString kUserData = QStringLiteral("VELTROUSERDATA");

// modeName brings its own "&" and "=", because the spelling differs between requests. Only
// LoginName is encoded; action and PassMD5 go in as they are, so neither may hold a character that
// changes a query.
QString addressFor(const QString& action, const char* modeName) {
  using namespace Variable;
  return ClientBase() + QStringLiteral("server.asp?action=") + action + QStringLiteral("&username=") +
         SubM::UrlEncode(CurUser.LoginName) + QStringLiteral("&password=") + CurUser.PassMD5 + QLatin1String(modeName) +
         QString::number(pMode);
}

// A decimal number as the service writes it: a sign, digits, a point.
std::optional<double> decimalNumber(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  const QString t = text.trimmed();
  if (!re.match(t).hasMatch()) return std::nullopt;
  const double v = t.toDouble();
  // A long enough run of digits matches the pattern and still exceeds a double.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// 2.5 has down 2, which is even, so it gives 2; 3.5 gives 4. For -2.5, down is -3, which is odd,
// so the result is -2.
double roundHalfEven(double x) {
  const double down = std::floor(x);
  const double diff = x - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<qint64> integerIn(const QString& text, qint64 low, qint64 high) {
  const auto v = decimalNumber(text);
  if (!v) return std::nullopt;
  const double r = roundHalfEven(*v);
  // The range is tested after rounding: with a high of 32767, the text "32767.4" is accepted, but
  // "32767.5" rounds to 32768 and is refused. It must come before the cast, since converting a
  // double beyond qint64 is undefined.
  if (r < double(low) || r > double(high)) return std::nullopt;
  return qint64(r);
}

// Plain decimal text, never an exponent.
QString decimalText(double v) {
  // Whole values of this size are exact in a qint64. The others use 'f' with the fewest digits
  // that read back as the same double.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

void logBadField(const QString& name, const QString& value) {
  Variable::WriteLog(QStringLiteral("{SubM.getUserInfo()} 字段 %1 缺失或不是有效数字，保留原值：\"%2\""),
                     {name, value.left(40)});
}

}  // namespace

namespace SubM {

QString SessionAddress(const QString& action) { return addressFor(action, "&pMode="); }

QString LoginPasswordValue(const QString& passwordBox) {
  return Variable::pMode == 0 ? Md5Encrypt::shared().Md5(passwordBox, 16) : passwordBox;
}

QString LoginAddress(const QString& userName, const QString& passwordBox) {
  return Variable::ClientBase() + QStringLiteral("server.asp?action=login&username=") + UrlEncode(userName) +
         QStringLiteral("&password=") + LoginPasswordValue(passwordBox) + QStringLiteral("&pmode=1");
}

QString LoginRequest(const QString& userName, const QString& passwordBox) {
  // Both forms are registered before the request, because LoginAddress puts the second one into
  // the query. Unless pMode is 0 they are the same text.
  Variable::registerSecret(passwordBox);
  Variable::registerSecret(LoginPasswordValue(passwordBox));
  return getHttpText(LoginAddress(userName, passwordBox));
}

void KeepAlive() { getHttpText(SessionAddress(QStringLiteral("KeepAlive"))); }

RefreshOutcome RefreshUserInfo() {
  const QString reply = getHttpText(SessionAddress(QStringLiteral("refreshdata")));
  // getHttpText gives "" for any failure, so a lost connection, an HTTP error and a reply of
  // another type all end here.
  if (getMsgType(reply) != kWebMessage) {
    Variable::WriteLog(QStringLiteral("{SubM.RefreshUserInfo()} 网络错误。"), {});
    return RefreshOutcome::NetworkError;
  }
  const QString answer = getMsgValue(reply, QStringLiteral("return"));
  if (answer != QLatin1String("OK")) {
    frontend().messageBox(answer, kProgramTitle, MsgIcon::Critical, MsgButtons::Ok);
    return RefreshOutcome::Refused;
  }
  // The outcome is decided by the refreshdata answer alone; a getUserInfo that fails after it logs
  // the failure and leaves CurUser as it was.
  KeepAlive();
  getUserInfo();
  return RefreshOutcome::Refreshed;
}

bool getUserInfo() {
  const QString reply = getHttpText(SessionAddress(QStringLiteral("getUserInfo")));
  if (getMsgType(reply) != kUserData) {
    Variable::WriteLog(QStringLiteral("{SubM.getUserInfo()} 读取用户信息失败."), {});
    return false;
  }
  applyUserInfo(reply, Variable::CurUser, Variable::uCount);
  return true;
}

void applyUserInfo(const QString& reply, Variable::UserInfo& record, qint32& onlineCount) {
  auto text = [&](const char* name, QString& member) { member = getMsgValue(reply, QLatin1String(name)); };
  auto integer = [&](const char* name, auto& member, qint64 low, qint64 high) {
    const QString value = getMsgValue(reply, QLatin1String(name));
    // decltype(member) is a reference type, so the reference is removed to cast to the member's
    // own type. The cast loses nothing as long as low and high fit that type.
    if (const auto v = integerIn(value, low, high)) member = std::remove_reference_t<decltype(member)>(*v);
    else logBadField(QLatin1String(name), value);
  };
  auto int32 = [&](const char* name, qint32& member) { integer(name, member, INT32_MIN, INT32_MAX); };
  auto number = [&](const char* name, const std::function<void(double)>& store) {
    const QString value = getMsgValue(reply, QLatin1String(name));
    if (const auto v = decimalNumber(value)) store(*v);
    else logBadField(QLatin1String(name), value);
  };

  // In the reply's documented order: each field is stored as soon as it is read.
  text("E_Mail", record.E_Mail);
  text("QQ", record.QQ);
  text("Sex", record.Sex);
  int32("Egg", record.Egg);
  int32("Flower", record.Flower);
  text("FileSize", record.FileSize);
  // "1.5" becomes 1572864 and is stored as the text "1572864". The product is tested again because
  // a finite number of megabytes can overflow when multiplied.
  number("SpaceSize", [&](double mb) {
    // Megabytes beyond any byte count are no number.
    if (std::isfinite(mb * 1048576.0)) record.SpaceSize = decimalText(mb * 1048576.0);
    else logBadField(QStringLiteral("SpaceSize"), QString::number(mb));
  });
  int32("Gold", record.Gold);
  text("HeadPic", record.HeadPic);
  int32("L_Exp", record.L_Exp);
  // The bounds are those of 16 bits, so a level of 40000 is logged and not wrapped to a negative
  // one.
  integer("Level", record.Level, INT16_MIN, INT16_MAX);
  text("IP", record.IP);
  number("Diamond", [&](double v) { record.Diamond = v; });
  int32("Doubleexp", record.Doubleexp);
  text("PetName", record.PetName);
  int32("Onlinetime", record.Onlinetime);
  int32("uCount", onlineCount);
}

void Logout() { getHttpText(SessionAddress(QStringLiteral("Logout"))); }

VersionCheck getVersionOK() {
  const QString reply = getHttpText(addressFor(QStringLiteral("getversion"), "&pmode="));
  VersionCheck check;
  check.version = getMsgValue(reply, QStringLiteral("version"));
  check.answered = getMsgType(reply) == kWebMessage;
  // All three must hold: an OK that names another version counts as answered but not as current.
  check.current = getMsgType(reply) == kWebMessage &&
                  getMsgValue(reply, QStringLiteral("return")) == QLatin1String("OK") &&
                  check.version == Variable::AppVersion;
  return check;
}

}  // namespace SubM
