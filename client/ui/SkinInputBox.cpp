/*
 * Asks for one line of text in a modal box. The constructor puts the prompt, the edit box and the
 * buttons into the body of SkinDialog, and run() returns an optional so that a confirmed empty
 * text differs from a cancel.
 */
#include "client/ui/SkinInputBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SkinInputBox::SkinInputBox(const QString& prompt, const QString& title, const QString& initial, QWidget* owner)
    : SkinDialog(title, owner) {
  const QFont font(QStringLiteral("宋体"), 9);
  auto* message = new QLabel(this);
  // Without this QLabel would guess the format and could render a prompt as markup.
  message->setTextFormat(Qt::PlainText);
  message->setText(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  message->setFont(font);
  message->setWordWrap(true);
  body()->addWidget(message);

  edit_ = new QLineEdit(initial, this);
  edit_->setFont(font);
  // With the initial text selected, typing replaces it at once.
  edit_->selectAll();
  edit_->setMinimumWidth(300);
  body()->addWidget(edit_);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  for (QPushButton* push : {ok, cancel}) {
    push->setFont(font);
    row->addWidget(push);
  }
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  // Enter in the edit box presses the default button; Escape reaches reject() through QDialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  body()->addLayout(row);
  edit_->setFocus();
}

std::optional<QString> SkinInputBox::run() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return edit_->text();
}
