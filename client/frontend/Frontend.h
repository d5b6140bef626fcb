#pragma once

#include <optional>

#include <QString>
#include <QUrl>

// Everything the core needs from a person goes through this interface: the window client
// answers with windows, veltroctl on the terminal or from its flags, tests from a script.
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

class Frontend {
 public:
  virtual ~Frontend() = default;

  // A modal message box; returns the button chosen.
  virtual MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) = 0;
  // The modal notice window (upload_msg.showMsg).
  virtual void notice(const QString& text) = 0;
  // An input box; nothing when cancelled.
  virtual std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) = 0;
  // One line in the main window's status banner.
  virtual void statusBanner(const QString& text) = 0;
  // Opens an address in the system's web browser.
  virtual void openAddress(const QUrl& address) = 0;
};

// The process's front end. Until one is installed, a silent one answers every question with
// its first (default) button.
Frontend& frontend();
void setFrontend(Frontend* frontend);

// The program's title, the caption of its message boxes.
inline const QString kProgramTitle = QStringLiteral("VELTRO");
