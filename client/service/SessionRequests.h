#pragma once

#include <QString>

#include "client/state/Variable.h"

// The session requests to ClientBase + "server.asp": login, KeepAlive, refreshdata,
// getUserInfo, Logout and getversion. All of them send the session's user name (percent-encoded,
// so it cannot add query parameters), password digest and pMode.
namespace SubM {

// ClientBase + "server.asp?action=" + action + "&username=" + UrlEncode(LoginName) +
// "&password=" + PassMD5 + "&pMode=" + pMode (written "&pmode=" for getversion).
QString SessionAddress(const QString& action);

// The login request: the digest of the typed password when pMode is 0, the password box
// unchanged (the remembered digest) when it is 1; the mode sent is always 1.
QString LoginAddress(const QString& userName, const QString& passwordBox);
// Sends it and returns the reply ("" on any failure).
QString LoginRequest(const QString& userName, const QString& passwordBox);
// The password form that LoginAddress sends for this box and the current pMode.
QString LoginPasswordValue(const QString& passwordBox);

// The reply is not used.
void KeepAlive();

enum class RefreshOutcome {
  NetworkError,  // logged only
  Refused,       // the service's text was shown in a message box
  Refreshed,     // KeepAlive and getUserInfo followed
};
RefreshOutcome RefreshUserInfo();

// Stores the account fields of a "VELTROUSERDATA" reply into CurUser and uCount; false (and
// logged, record unchanged) for a reply of another type.
bool getUserInfo();

// Reads the fields of a getUserInfo reply in their order into record and onlineCount. Texts
// are stored as they come (absent: ""); integers are rounded half to even; SpaceSize is
// megabytes, stored as bytes in decimal text. A number field that is absent, not a number or
// out of its range keeps the previous value and is logged.
void applyUserInfo(const QString& reply, Variable::UserInfo& record, qint32& onlineCount);

// The reply is not used.
void Logout();

struct VersionCheck {
  bool current = false;   // the service answered OK with exactly AppVersion
  bool answered = false;  // a reply message came back at all (false: no connection, no reply)
  QString version;        // the decoded version it reported ("" when none)
};
VersionCheck getVersionOK();

}  // namespace SubM
