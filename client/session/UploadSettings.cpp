/*
 * Turns the service's reply into an FTP account and keeps it for the session. LoadUploadSettings()
 * stores an account only after parse() has accepted the whole reply.
 */
#include "client/session/UploadSettings.h"

#include <QStringList>

#include "client/service/SubM.h"
#include "client/state/Encrypt_.h"
#include "client/state/Variable.h"

namespace UploadSettings {

std::optional<FtpAccount> parse(const QString& reply) {
  if (reply.isEmpty() || SubM::LeftOfStr(reply, QStringLiteral(":")) != QLatin1String("Success")) return std::nullopt;
  // The "$" separators are part of the scrambled text, so it is decrypted whole before the split.
  const QStringList fields = Encrypt_::Decrypt(SubM::RightOfStr(reply, QStringLiteral(":"))).split(QLatin1Char('$'));
  if (fields.size() < 4) return std::nullopt;
  bool ok = false;
  // "21" gives 21 and "70000" parses but fails the range check below, before the narrowing to
  // quint16 could wrap it to 4464.
  const uint port = fields.at(1).trimmed().toUInt(&ok, 10);
  // Ports above 32767 are common, so the port is kept unsigned rather than as a 16-bit integer.
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return FtpAccount{fields.at(0), quint16(port), fields.at(2), fields.at(3)};
}

bool LoadUploadSettings() {
  const auto account = parse(SubM::getHttpText(Variable::ClientBase() + QStringLiteral("UpLoadSet.asp")));
  if (!account) return false;
  // The password is registered before the account is stored, so it is a known secret by the time
  // other code can read it.
  Variable::registerSecret(account->PassWord);
  uploadAccount() = *account;
  return true;
}

}  // namespace UploadSettings
