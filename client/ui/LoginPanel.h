#pragma once

#include <QWidget>

class Button;
class MouseReportingPicture;
class QLabel;
class QLineEdit;

// The login panel nologin_bg: the user name and password boxes, the login, register and
// password-recovery buttons, and the remember-password box (two pictures and its label).
class LoginPanel : public QWidget {
  Q_OBJECT
 public:
  // The remember box's place beside its label (twips inside the panel).
  static constexpr int kRememberLeft = 855, kRememberTop = 1230;

  explicit LoginPanel(QWidget* parent = nullptr);

  QLineEdit* nologintext(int index) const { return index == 0 ? user_ : password_; }
  QLabel* nologintxt(int index) const { return index == 0 ? userLabel_ : passwordLabel_; }
  Button* Btn_login() const { return login_; }
  Button* btn_reg() const { return reg_; }
  Button* btn_repass() const { return repass_; }
  MouseReportingPicture* pass(int index) const { return index == 1 ? ticked_ : unticked_; }
  QLabel* txt_pass() const { return rememberLabel_; }

  bool RememberPass() const { return rememberPass_; }
  // What a click on the box or its label does.
  void toggleRemember();
  // The logged-in face keeps the remember box at its own place.
  void placeRememberBox(int leftTwips, int topTwips);

 signals:
  // Btn_login clicked, or Enter in either box.
  void loginRequested();
  // The user entered the password box (pMode 0 and an empty box follow).
  void passwordEntered();
  void registerClicked();
  void recoverPasswordClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void holdLabel(bool held);

  QLabel* userLabel_;
  QLabel* passwordLabel_;
  QLineEdit* user_;
  QLineEdit* password_;
  Button* login_;
  Button* reg_;
  Button* repass_;
  MouseReportingPicture* unticked_;
  MouseReportingPicture* ticked_;
  QLabel* rememberLabel_;
  bool rememberPass_ = false;
};
