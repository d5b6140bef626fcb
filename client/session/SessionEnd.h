#pragma once

// The service steps of ending a session, shared by the window client and veltroctl.
namespace SessionEnd {

// Logout: KeepAlive, Logout, then the session record and the FTP account are cleared
// (ProcessState::resetSession). The user name box, pMode, uCount and the blocked keywords stay.
void logout();

// Closing the client: KeepAlive and Logout only while logged in; the session is cleared either way.
void closing(bool isLogin);

}  // namespace SessionEnd
