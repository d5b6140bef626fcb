/*
 * Empties the session record and replaces the FTP account with a default one.
 */
#include "client/session/ProcessState.h"

namespace ProcessState {

void resetSession() {
  Variable::ResetUserInfo(Variable::CurUser);
  uploadAccount() = FtpAccount{};
}

}  // namespace ProcessState
