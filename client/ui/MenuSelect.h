#pragma once

#include <QDialog>
#include <QList>
#include <QVariant>

class QLabel;

// The result of the last popup choice menu: the clicked item's value, -1 for the close item,
// or the empty text when the menu closed without a click.
extern QVariant MenuChoice;

// A popup menu of text items in a grid, opened under a button to choose one value. A new menu
// for each use: set the public fields and the place (in twips), Load__(), setItem() for each
// entry, exec(), then read MenuChoice.
class MenuSelect final : public QDialog {
 public:
  explicit MenuSelect(QWidget* owner = nullptr);

  // Item size in units of 60 twips; 0 means 24 wide, 3 high.
  qint32 Item_Width = 0;
  qint32 Item_Height = 0;
  // Rows, or columns when ITEM_R_OR_C is 1; lowered to ItemCount; 0 sizes for one cell.
  qint16 R_OR_C_COUNT = 0;
  // 1: R_OR_C_COUNT counts columns and items fill rows first; else columns fill first.
  qint32 ITEM_R_OR_C = 0;
  // The number of item slots.
  qint16 ItemCount = 0;

  // The window's place on the screen in twips, as the callers give it.
  void setTop(double twips);
  void setLeft(double twips);
  // Places the menu just below `anchor`, kept on the anchor's screen.
  void placeBelow(const QWidget* anchor);

  // Lays the menu out for the fields above and clears MenuChoice.
  void Load__();
  // Item `Index` (0: the next one) shows `ItemText` and answers `iReturn`; an index above
  // ItemCount is ignored.
  void setItem(const QString& ItemText, const QVariant& iReturn, int Index = 0);

  QString MenuTitle() const;
  void setMenuTitle(const QString& title);

  // The labels: 0 is the close item, 1..ItemCount the items (nothing before Load__).
  QLabel* item(int index) const;
  QLabel* title() const { return title_; }
  // The hover marker behind the items.
  QLabel* marker() const { return marker_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* makeItemLabel();
  void setLabelLook(QLabel* label, const QColor& colour, bool pressed);
  void choose(int index);

  QLabel* title_;
  QLabel* marker_;
  QList<QLabel*> items_;    // index 0 is the close item
  QList<QVariant> values_;  // by item index; index 0 stays empty
  QColor fontColour_;
  int rows_ = 0;
  int columns_ = 0;
  int itemsSet_ = 0;
  QLabel* pressed_ = nullptr;
  bool wasActive_ = false;
};
