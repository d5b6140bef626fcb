/*
 * Sends the service's closing requests first and clears the local session last, so both requests
 * go out while the record still stands.
 */
#include "client/session/SessionEnd.h"

#include "client/service/SessionRequests.h"
#include "client/session/ProcessState.h"

namespace SessionEnd {

void logout() {
  SubM::KeepAlive();
  SubM::Logout();
  ProcessState::resetSession();
}

void closing(bool isLogin) {
  if (isLogin) {
    SubM::KeepAlive();
    SubM::Logout();
  }
  ProcessState::resetSession();
}

}  // namespace SessionEnd
