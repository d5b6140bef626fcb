#pragma once

#include <optional>

#include <QList>

#include "client/frontend/Frontend.h"
#include "client/ui/SkinDialog.h"

class QPushButton;

// A message box in the skin: the icon, the text and the buttons of one button set, with the
// captions a Chinese desktop shows. The first button is the default; Escape answers Cancel
// where the set has one, Ok in the set of one, and nothing otherwise.
class SkinMessageBox final : public SkinDialog {
 public:
  SkinMessageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, QWidget* owner = nullptr);

  // Shows the box modally and returns the answer.
  MsgAnswer run();

  static QList<MsgAnswer> answersOf(MsgButtons buttons);
  static QString caption(MsgAnswer answer);
  // The button giving `answer`, if the box has one.
  QPushButton* button(MsgAnswer answer) const;

 protected:
  void reject() override;

 private:
  QList<MsgAnswer> answers_;
  QList<QPushButton*> buttons_;
  std::optional<MsgAnswer> escapeAnswer_;
  MsgAnswer answer_;
};
