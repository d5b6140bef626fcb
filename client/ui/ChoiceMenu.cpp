/*
 * Fills a MenuSelect with the caller's items, runs it modally and turns the MenuChoice it leaves
 * behind into a number or nothing.
 */
#include "client/ui/ChoiceMenu.h"

#include <QWidget>

#include "client/ui/MenuSelect.h"

namespace ChoiceMenu {

namespace {
constexpr int kItemWidth = 20;  // units of 60 twips
}

std::optional<int> open(QWidget* anchor, const QList<Item>& items, int itemCount, int rows) {
  MenuSelect menu(anchor ? anchor->window() : nullptr);
  menu.ITEM_R_OR_C = 0;
  menu.ItemCount = qint16(itemCount);
  menu.R_OR_C_COUNT = qint16(rows);
  menu.Item_Width = kItemWidth;
  menu.Load__();
  for (const Item& item : items) menu.setItem(item.text, item.value, 0);
  menu.placeBelow(anchor);
  menu.exec();
  bool isNumber = false;
  // A text such as "12" would convert as well, so the stored type is tested along with isNumber.
  const int choice = MenuChoice.toInt(&isNumber);
  // The empty text: closed without a click.
  if (!isNumber || MenuChoice.typeId() == QMetaType::QString) return std::nullopt;
  return choice;
}

}  // namespace ChoiceMenu
