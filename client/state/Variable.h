#pragma once

#include <QString>
#include <QStringList>

// Process-wide state of the login session and three small services: the run log, the sound
// player and the reset of the session record.
namespace Variable {

struct UserInfo {
  QString LoginName;
  QString PetName;
  QString PassMD5;  // the 16-digit password digest every request sends
  QString QQ;
  QString E_Mail;
  QString IP;
  QString SpaceSize;  // bytes, decimal text
  QString FileSize;   // bytes used, as the service gives them
  qint32 Gold = 0;
  double Diamond = 0;
  qint16 Level = 0;  // 0: no account data yet
  qint32 L_Exp = 0;
  QString HeadPic;
  qint32 Egg = 0;
  qint32 Flower = 0;
  QString Sex;
  qint32 Doubleexp = 0;
  qint32 Onlinetime = 0;
  double xExp = 0;
};

extern UserInfo CurUser;
extern qint32 uCount;  // users online; survives ResetUserInfo
extern qint16 pMode;   // 0: the password box holds a typed password; 1: it holds the digest
extern const QString AppVersion;
extern QStringList BlockKeys;

// Service addresses. SiteRoot: $VELTRO_SITE_ROOT, else what setServiceAddresses was given from
// the settings file, else the built-in default. ClientBase = SiteRoot + "veltro/client/".
QString SiteRoot();
QString ClientBase();
QString SearchRoot();
// Called with the settings file's values (empty: not set); the environment still wins.
void setServiceAddresses(const QString& siteRoot, const QString& searchRoot);

// Appends a five-line entry to the program folder's Log/<date>.log in code page 936. Never
// fails towards the caller.
//
// fixedText is the program's own wording and is written exactly as it is; %1 ... %9 in it
// stand for values (paths, replies, counts), which are masked where a secret may stand: the
// value of a password parameter, and any text registered with registerSecret.
void WriteLog(const QString& fixedText, const QStringList& values);
// The safety net for a message that mixes wording and values: registered secrets are masked
// anywhere in it, even inside the wording. Prefer the form above.
void WriteLog(const QString& message);

// Marks a text (a password digest, an FTP password) that must never reach the run log.
void registerSecret(const QString& secret);

// Starts playing a wave file and returns at once; a missing or unplayable file plays nothing.
void PlaySoundFile(const QString& path);
// The player behind PlaySoundFile; front ends with sound output install one.
using SoundPlayer = void (*)(const QString& path);
void setSoundPlayer(SoundPlayer player);

// Clears every text member to "" and every number to 0.
void ResetUserInfo(UserInfo& record);

}  // namespace Variable
