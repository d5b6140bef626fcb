#pragma once

#include <utility>

#include <QWidget>

#include "client/state/Variable.h"

class MouseReportingPicture;
class QLabel;

// The account panel loginok_bg: the member's name and figures, the logout picture pair and the
// two member buttons (the member's home page, the goods page).
class AccountPanel : public QWidget {
  Q_OBJECT
 public:
  explicit AccountPanel(QWidget* parent = nullptr);

  // The labels from a session record (the figures of the last refresh).
  void fill(const Variable::UserInfo& user);
  // The logged-in face's places of the name label and the logout pictures.
  void placeFace();
  // The normal logout picture shown, the pressed one hidden.
  void releaseLogout();

  QLabel* label(const char* name) const;
  MouseReportingPicture* btn_loginout(int index) const { return index == 1 ? logoutDown_ : logoutUp_; }
  MouseReportingPicture* myhome(int index) const { return index == 1 ? homeDown_ : homeUp_; }
  MouseReportingPicture* mywuping(int index) const { return index == 1 ? goodsDown_ : goodsUp_; }

 signals:
  void logoutReleased();      // btn_loginout MouseUp
  void memberHomeReleased();  // myhome MouseUp
  void goodsPagePressed();    // mywuping MouseDown

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The normal and the pressed picture of a button, the pressed one hidden.
  std::pair<MouseReportingPicture*, MouseReportingPicture*> pair(const char* name, QRect place);

  QLabel* name_;
  QLabel* gold_;
  QLabel* diamond_;
  QLabel* space_;
  QLabel* used_;
  QLabel* left_;
  MouseReportingPicture* logoutUp_;
  MouseReportingPicture* logoutDown_;
  MouseReportingPicture* homeUp_;
  MouseReportingPicture* homeDown_;
  MouseReportingPicture* goodsUp_;
  MouseReportingPicture* goodsDown_;
};
