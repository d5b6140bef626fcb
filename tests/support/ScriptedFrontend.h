#pragma once

#include <deque>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "client/frontend/Frontend.h"

// A front end for tests: records everything shown and answers questions from a script.
class ScriptedFrontend final : public Frontend {
 public:
  struct Box {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
  };

  ScriptedFrontend();  // installs itself as the process's front end
  ~ScriptedFrontend() override;

  MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  void notice(const QString& text) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override;
  void statusBanner(const QString& text) override;
  void openAddress(const QUrl& address) override;

  // Answers for the next message boxes, in order; once used up, the first button is taken.
  void answerNext(MsgAnswer answer) { answers_.push_back(answer); }
  // Answers for the next input boxes; a null QString stands for cancel.
  void inputNext(const QString& value) { inputs_.push_back(value); }

  QList<Box> boxes;
  QStringList notices;
  QStringList banners;
  QList<QUrl> opened;
  QStringList inputPrompts;

 private:
  std::deque<MsgAnswer> answers_;
  std::deque<QString> inputs_;
};
