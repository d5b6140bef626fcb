#pragma once

#include <optional>

#include <QString>

#include "client/session/FtpAccount.h"

// The upload settings of a session: ClientBase + "UpLoadSet.asp" answers "Success:" followed by
// the scrambled (Encrypt_) fields host "$" port "$" user "$" password.
namespace UploadSettings {

// Asks the service and, on success, stores the account in uploadAccount() and marks its
// password as a secret. False for a failed request, a head other than "Success", fewer than
// four fields or a port that is not a number from 1 to 65535; the stored account is then left
// as it was.
bool LoadUploadSettings();

// The account in a reply, by the same rules.
std::optional<FtpAccount> parse(const QString& reply);

}  // namespace UploadSettings
