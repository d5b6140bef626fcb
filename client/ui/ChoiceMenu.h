#pragma once

#include <optional>

#include <QList>
#include <QString>

class QWidget;

// The upload panel's popup menus: a column-filled grid of items opened modally just below the
// button that asked for it.
namespace ChoiceMenu {

struct Item {
  QString text;
  int value = 0;
};

// The close item's answer.
constexpr int kClosed = -1;

// Opens the menu below anchor with itemCount slots in columns of up to rows, each item
// answering its value. The clicked item's value, kClosed for the close item, nothing when the
// menu closed without a click.
std::optional<int> open(QWidget* anchor, const QList<Item>& items, int itemCount, int rows);

}  // namespace ChoiceMenu
