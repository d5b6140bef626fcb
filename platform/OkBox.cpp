/*
 * Builds a message box on the heap and recaptions its Ok button; without a parent, nothing here
 * deletes it.
 */
#include "platform/OkBox.h"

#include <QPushButton>

namespace OkBox {

QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  return box;
}

}  // namespace OkBox
