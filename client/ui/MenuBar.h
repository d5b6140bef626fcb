#pragma once

#include <array>

#include <QObject>

class MouseReportingPicture;
class QWidget;

// The six-entry menu bar of the main window: for each entry a normal picture Menu1 and a
// highlighted one Menu2 that takes the clicks. Hovering an entry's Menu1 highlights it; a
// disabled entry is never highlighted and so can never be clicked.
class MenuBar : public QObject {
  Q_OBJECT
 public:
  static constexpr int kEntries = 6;

  explicit MenuBar(QWidget* window);

  // Every entry in its place; entry 0 highlighted.
  void Menu_Face();
  bool MenuEnabled(int index) const;
  // Enables or disables the entry's Menu1, shows it and hides its Menu2.
  void setMenuEnabled(int index, bool enabled);
  // What hovering Menu1(index) does.
  void highlight(int index);

  MouseReportingPicture* Menu1(int index) const { return menu1_[size_t(index)]; }
  MouseReportingPicture* Menu2(int index) const { return menu2_[size_t(index)]; }

 signals:
  void clicked(int index);

 private:
  std::array<MouseReportingPicture*, kEntries> menu1_{};
  std::array<MouseReportingPicture*, kEntries> menu2_{};
};
