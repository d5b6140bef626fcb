#pragma once

#include <optional>

#include "client/ui/SkinDialog.h"

class QLineEdit;

// An input box in the skin: the prompt, one edit box and 确定/取消.
class SkinInputBox final : public SkinDialog {
 public:
  SkinInputBox(const QString& prompt, const QString& title, const QString& initial, QWidget* owner = nullptr);

  // Shows the box modally: the text when confirmed (possibly empty), nothing when cancelled.
  std::optional<QString> run();

  QLineEdit* edit() const { return edit_; }

 private:
  QLineEdit* edit_;
};
