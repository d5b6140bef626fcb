#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The message box of the small programs beside the client (the updater, the setup launcher):
// one button, captioned "确定" as the client's own boxes and a Chinese desktop have it.
namespace OkBox {

// A box not yet shown; the caller opens or runs it.
QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent = nullptr);

}  // namespace OkBox
