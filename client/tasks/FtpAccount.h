#pragma once

#include <QString>

// The FTP account the service hands out at login ("UpLoadSet.asp"); the upload runner sends
// with it. The password is held in memory only.
struct FtpAccount {
  QString ServerIP;
  quint16 ServerPort = 0;  // 1-65535
  QString User;
  QString PassWord;
};

// The account of the current session, filled by UpQuerer::LoadUploadSettings().
FtpAccount& uploadAccount();
