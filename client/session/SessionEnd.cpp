#include "client/session/SessionEnd.h"

#include "client/service/SessionRequests.h"
#include "client/state/Variable.h"

namespace SessionEnd {

void logout() {
  SubM::KeepAlive();
  SubM::Logout();
  Variable::ResetUserInfo(Variable::CurUser);
}

void closing(bool isLogin) {
  if (isLogin) {
    SubM::KeepAlive();
    SubM::Logout();
  }
  Variable::ResetUserInfo(Variable::CurUser);
}

}  // namespace SessionEnd
