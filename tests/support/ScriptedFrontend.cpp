/*
 * Stands in for the user: each call is recorded in a public list, and questions take their answers
 * from two first-in, first-out queues. Construction installs the object as the process's front end
 * and destruction leaves none installed.
 */
#include "tests/support/ScriptedFrontend.h"

ScriptedFrontend::ScriptedFrontend() { setFrontend(this); }

ScriptedFrontend::~ScriptedFrontend() { setFrontend(nullptr); }

MsgAnswer ScriptedFrontend::messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  boxes.push_back({text, title, icon, buttons});
  if (!answers_.empty()) {
    const MsgAnswer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  switch (buttons) {
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    default: return MsgAnswer::Ok;
  }
}

void ScriptedFrontend::notice(const QString& text) { notices << text; }

std::optional<QString> ScriptedFrontend::inputBox(const QString& prompt, const QString&, const QString& initial) {
  inputPrompts << prompt;
  // With nothing scripted the proposed text is accepted unchanged.
  if (inputs_.empty()) return initial;
  const QString v = inputs_.front();
  inputs_.pop_front();
  // Null means cancel, but an empty non-null string is returned as a real answer.
  if (v.isNull()) return std::nullopt;
  return v;
}

void ScriptedFrontend::statusBanner(const QString& text) { banners << text; }

void ScriptedFrontend::openAddress(const QUrl& address) { opened << address; }
