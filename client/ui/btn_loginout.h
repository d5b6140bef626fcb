#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "client/session/LoginSequence.h"
#include "client/tasks/MessionGO.h"
#include "client/ui/MainWindowParts.h"
#include "client/ui/TransferTicker.h"

class AccountPanel;
class ExperiencePanel;
class LoginPanel;
class MenuBar;
class MouseReportingLink;
class MouseReportingPicture;
class QLabel;
class QLineEdit;
class SingleInstance;
class StatusBanner;

// The main window: the frame with its start-up, login, logout and closing; the login and
// account panels; the one-second account tick; the menu bar, status banner, web panel, links
// and search. It hosts the upload panel and hands over to the mini status bar when minimised.
class btn_loginout : public QWidget, public LoginSteps, public UploadPanelHost, public MiniBarHost {
  Q_OBJECT
 public:
  static constexpr int kWidthTwips = 11340, kHeightTwips = 7380;
  static constexpr qint64 kRefreshPeriodMs = 300 * 1000;

  // How the start-up sequence ended.
  enum class Start { Shown, SecondInstance, Restarted };

  explicit btn_loginout(QWidget* parent = nullptr);
  ~btn_loginout() override;

  // The start-up sequence: shows the window (minimised when asked), reads the settings and
  // remembered credentials and may log in by itself. Anything but Shown means: end now.
  // claimInstance false: the start-up window in front of this one holds the folder's lock.
  Start Form_Load(bool minimised = false, bool claimInstance = true);

  // The login sequence (Btn_login, Enter in a box, automatic login).
  LoginOutcome login();
  // The logout sequence (release of the logout picture).
  void logout();
  // The end the version check asked for: the client process ends, with no logout.
  bool ended() const { return ended_; }

  // The faces and the menu bar.
  void Login_Face();

 signals:
  // The login or the account panel came up (IsLogin() tells which).
  void loginFaceShown();

 public:
  void Home_Face() override;
  void Web_Face();
  void Web_Face2() override;
  void Menu_Face();
  void Menu_Enabled();
  void Info_Face();
  bool MenuEnabled(int index) const;
  void setMenuEnabled(int index, bool enabled);
  void menuClicked(int index);

  // The status banner's line.
  void showMsg(const QString& msg) override;

  // One Timer1 tick.
  void Timer1_Timer();
  // The experience bar's hover.
  void showExperience();
  // button_search released: searches for the box's text and empties the box.
  void search();

  // The hosted windows, wired by whoever builds them.
  void setUploadPanel(QWidget* panel, TransferDisplay* display, std::function<void()> uploadFace);
  void setMinimisedHandler(std::function<void()> handler);
  // Reloads the upload panel's task list after a login (RefreshMession).
  void setTaskListRefresh(std::function<void()> refresh);
  // The clock of the refresh period (milliseconds of elapsed time); tests give a fake one.
  void setClock(std::function<qint64()> clock);

  // UploadPanelHost
  WebView* web() override { return web_; }
  MessionGO* runner() override { return &MessionQuerer_; }
  bool IsLogin() const override { return isLogin_; }
  void transferEnded() override { transfer_.reset(); }
  // MiniBarHost
  bool mainWindowVisible() const override { return isVisible() && !isMinimized(); }
  void restoreMainWindow() override;
  QScreen* mainWindowScreen() const override { return screen(); }

  // The parts, for whoever drives the window (tests, the screenshot faces).
  LoginPanel* loginPanel() const { return loginPanel_; }
  AccountPanel* accountPanel() const { return accountPanel_; }
  MenuBar* menuBar() const { return menuBar_; }
  StatusBanner* banner() const { return banner_; }
  ExperiencePanel* experiencePanel() const { return expPanel_; }
  MouseReportingPicture* exp_bg() const { return expBar_; }
  QLabel* txt_exp() const { return txtExp_; }
  QLabel* txt_online() const { return txtOnline_; }
  QLabel* HeadImg() const { return headImg_; }
  QLineEdit* text_search() const { return search_; }
  MouseReportingPicture* button_search(int index) const { return searchButton_[size_t(index)]; }
  MouseReportingLink* txt_adsearch() const { return adSearch_; }
  MouseReportingLink* Label3(int index) const { return quickLinks_[size_t(index)]; }
  QTimer& Timer1() { return timer1_; }

 protected:
  // LoginSteps
  void loginAccepted() override;
  void loggedIn() override;
  void headPicture(const QString& path) override;
  void reloadWebPage() override;

  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildQuickLinks();
  void buildSearch();
  void buildMemberCard();
  void passwordEntered();
  void startUpdater();
  void restartMinimised();
  void endProcess();
  void closeOtherWindows();
  // A close that arrived while a handler waits: the waiting ends first, the window closes after.
  void deferClose();
  void fillAccount();
  void showTransfer();
  qint64 now() const { return clock_(); }

  MessionGO MessionQuerer_;
  std::unique_ptr<SingleInstance> instance_;
  // First, so the home page loads while the rest of the window is built.
  QWidget* webBg_;
  WebView* web_;
  LoginPanel* loginPanel_;
  AccountPanel* accountPanel_;
  MenuBar* menuBar_;
  StatusBanner* banner_;
  ExperiencePanel* expPanel_ = nullptr;
  MouseReportingPicture* expBar_ = nullptr;
  MouseReportingPicture* expFill_ = nullptr;
  QLabel* txtExp_ = nullptr;
  QLabel* txtOnline_ = nullptr;
  QLabel* headImg_ = nullptr;
  QLineEdit* search_ = nullptr;
  std::array<MouseReportingPicture*, 2> searchButton_{};
  MouseReportingLink* adSearch_ = nullptr;
  std::array<MouseReportingLink*, 5> quickLinks_{};
  QTimer timer1_;

  QWidget* uploadPanel_ = nullptr;
  TransferDisplay* transferDisplay_ = nullptr;
  std::function<void()> uploadFace_;
  std::function<void()> minimisedHandler_;
  std::function<void()> taskListRefresh_;
  std::function<qint64()> clock_;

  bool isLogin_ = false;
  bool ended_ = false;
  static constexpr int kHomePageWaitMs = 3000;
  void waitForHomePage();
  // Binds the goods page's buttons; while the view is still on its way there, looks again.
  static constexpr int kGoodsBindTries = 50, kGoodsBindRetryMs = 100;
  void bindGoods(int triesLeft);
  bool webLoading_ = false;       // the web panel's page is on its way
  bool reloadAfterLoad_ = false;  // and the login asked for it again meanwhile
  bool closed_ = false;
  bool closePending_ = false;
  // The service opened a session for this window that is not logged out yet (set from the
  // accepted login on, before IsLogin).
  bool sessionOpen_ = false;
  bool ticking_ = false;
  std::optional<qint64> LastRefresh_;  // none: the next tick refreshes
  TransferTicker transfer_;            // LastSendBytes
};
