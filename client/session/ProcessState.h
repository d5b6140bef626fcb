#pragma once

// The objects that live as long as the process, all in one list. Everything else is owned by
// the window or the command that uses it.
//
//   session globals   Variable::CurUser, uCount, pMode, AppVersion, BlockKeys  client/state/Variable.h
//   FTP account       uploadAccount()                                          client/tasks/FtpAccount.h
//   HTTP session      its cookie store and busy(), through ServiceSession      client/service/ServiceSession.h
//   settings binding  IniRW::shared(), bound to veltroset.ini at start-up      client/state/IniRW.h
//   front end         frontend() / setFrontend()                               client/frontend/Frontend.h
//   running login     LoginSequence::running()                                 client/session/LoginSequence.h
//
// The run log's secrets (Variable::registerSecret) also stay for the process, so a secret of an
// ended session never reaches a later entry.
#include "client/frontend/Frontend.h"
#include "client/service/ServiceSession.h"
#include "client/session/LoginSequence.h"
#include "client/state/IniRW.h"
#include "client/state/Variable.h"
#include "client/tasks/FtpAccount.h"

namespace ProcessState {

// What ending a session (logout, closing) clears: the session record and the FTP account with
// its password. pMode, uCount, AppVersion and the blocked keywords survive a logout; the HTTP
// session, the settings binding and the front end belong to the process.
void resetSession();

}  // namespace ProcessState
