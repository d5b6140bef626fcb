#pragma once

#include <QString>

#include "client/session/PasswordKind.h"

// The window's own parts of the login; veltroctl leaves them empty, the main window binds them.
class LoginSteps {
 public:
  virtual ~LoginSteps() = default;
  // The service accepted the login: empty the password box, mark the account panel for a
  // refresh at the next tick.
  virtual void loginAccepted() {}
  // The account record is filled: start the timer, show the account panel and menus, reload
  // the task list.
  virtual void loggedIn() {}
  // The head picture's local file (may be missing or "", which keeps the old picture).
  virtual void headPicture(const QString& path) { (void)path; }
  // Reload the page in the web panel for the logged-in user.
  virtual void reloadWebPage() {}
};

enum class LoginOutcome {
  LoggedIn,
  AlreadyRunning,        // another login sequence is running; nothing was done
  NetworkError,          // "网络错误，请检查网络连接。" was shown
  Refused,               // "验证失败：" + text was shown
  UploadSettingsFailed,  // "读取上传设置失败..." was shown and the session logged out
  AccountUnavailable,    // no account data after the bounded wait (or the service refused it);
                         // the session logged out
  Outdated,              // the service reported another version: "发现新的版本 " + version was
                         // shown; the caller starts the updater (a check without an answer
                         // is logged and the login goes on)
  Ended,                 // end() was called (logout or closing) while the sequence ran; it sent
                         // and showed nothing after that, and left the session as it stood
};

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::NetworkError;
  QString text;  // the refusal text, or the version the service reported
  // The service opened a session that this sequence did not log out again: logged in, outdated,
  // or ended after the login request was accepted.
  bool sessionOpen = false;
};

// The login sequence both front ends run: every status text through the front end's banner,
// the login request, the session globals, the settings and credentials writes, the blocked
// keywords, the FTP account, the account record, the head picture and the version check.
class LoginSequence {
 public:
  struct Input {
    QString userName;     // the user name box
    QString passwordBox;  // a typed password or the remembered digest, as passwordKind says
    bool rememberPass = false;
    PasswordKind passwordKind = PasswordKind::Typed;  // becomes pMode for the login request
  };

  // Account data arrive with the first refresh as a rule; while the level stays 0 the refresh is
  // repeated, at most this often, this far apart.
  static constexpr int kLevelTries = 10;
  static constexpr int kLevelIntervalMs = 1000;
  static const QString kGiveUpText;

  explicit LoginSequence(LoginSteps* steps = nullptr);

  LoginResult run(const Input& input);
  // True while a login sequence runs (input that arrives between its steps must not start one).
  static bool running();
  // Ends the running sequence at its next step (a logout or closing arrived between its steps or
  // during one of its requests): nothing after that step is sent or shown. Nothing when none runs.
  static void end();
  // Whether the running sequence was asked to end (false when none runs).
  static bool ended();

  void setLevelWait(int tries, int intervalMs);

  // What the client starts when the service reports another version: "update.bin" in the
  // program folder with this one argument.
  static QString updaterProgram();
  static QString updaterAddress();

 private:
  bool waitForAccount();
  void waitMs(int ms);

  LoginSteps* steps_;
  LoginSteps noSteps_;
  int levelTries_ = kLevelTries;
  int levelIntervalMs_ = kLevelIntervalMs;
};
