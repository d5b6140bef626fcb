#include "client/ui/btn_loginout.h"

#include <utility>

#include <malloc.h>

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>

#include "client/frontend/Frontend.h"
#include "client/service/ServiceSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SubM.h"
#include "client/session/AccountLines.h"
#include "client/session/Experience.h"
#include "client/session/SessionEnd.h"
#include "client/session/StartupSettings.h"
#include "client/state/Variable.h"
#include "client/ui/WebFaces.h"
#include "client/ui/AccountPanel.h"
#include "client/ui/ExperiencePanel.h"
#include "client/ui/GoodsBinding.h"
#include "client/ui/LoginPanel.h"
#include "client/ui/MenuBar.h"
#include "client/ui/MouseReportingLink.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/SingleInstance.h"
#include "client/ui/SiteLinks.h"
#include "client/ui/StatusBanner.h"
#include "client/ui/TransferTicker.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "client/ui/web/WebView.h"
#include "platform/EventWait.h"
#include "platform/Paths.h"

namespace {

constexpr int kPanelLeft = 7850, kPanelTop = 3960, kPanelHeight = 2160;
constexpr quint32 kLinkColor = 0x00A07814;
constexpr quint32 kPressedLinkColor = 0x000000FF;
constexpr quint32 kHoverColor = 0x00C0C0C0;
constexpr quint32 kButtonTextColor = 0x80000012;

QString art(const char* name) { return QStringLiteral(":/skin/btn_loginout/%1.svg").arg(QLatin1String(name)); }

QFont songFont(double points, bool bold = false) {
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QLabel* label(const char* name, const QString& text, QWidget* parent, QRect place, const QColor& color,
              bool bold = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setFont(songFont(9, bold));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  l->setGeometry(place);
  return l;
}

// Strictly between the edges, as the windows' hit rules want it.
bool strictlyInside(const QRect& r, QPointF at) {
  return at.x() > r.left() && at.x() < r.left() + r.width() && at.y() > r.top() && at.y() < r.top() + r.height();
}

void openInBrowser(const QUrl& address) {
  if (!address.isEmpty()) frontend().openAddress(address);
}

}  // namespace

btn_loginout::btn_loginout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      webBg_(new QWidget(this)),
      web_(new WebView(webBg_)),
      loginPanel_((web_->Navigate(SiteLinks::homePage()), new LoginPanel(this))),
      accountPanel_(new AccountPanel(this)),
      menuBar_(new MenuBar(this)) {
  setObjectName(QStringLiteral("btn_loginout"));
  setWindowTitle(QStringLiteral("VELTRO 网络存储专家  v") + Variable::AppVersion);
  setFixedSize(Twips::size(kWidthTwips, kHeightTwips));
  setMouseTracking(true);
  webBg_->setObjectName(QStringLiteral("web_bg"));
  web_->setObjectName(QStringLiteral("Web"));

  QElapsedTimer* since = new QElapsedTimer;
  since->start();
  clock_ = [since = std::shared_ptr<QElapsedTimer>(since)] { return since->elapsed(); };

  buildQuickLinks();
  buildSearch();
  buildMemberCard();
  banner_ = new StatusBanner(this, StatusBanner::Slides::OnTheClock);

  connect(loginPanel_, &LoginPanel::loginRequested, this, [this] { login(); });
  connect(loginPanel_, &LoginPanel::passwordEntered, this, &btn_loginout::passwordEntered);
  connect(loginPanel_, &LoginPanel::registerClicked, this, [] { openInBrowser(SiteLinks::registration()); });
  connect(loginPanel_, &LoginPanel::recoverPasswordClicked, this, [] { openInBrowser(SiteLinks::passwordRecovery()); });
  connect(accountPanel_, &AccountPanel::logoutReleased, this, &btn_loginout::logout);
  connect(accountPanel_, &AccountPanel::memberHomeReleased, this,
          [] { openInBrowser(SiteLinks::memberHome(Variable::CurUser.LoginName)); });
  connect(accountPanel_, &AccountPanel::goodsPagePressed, this, [this] { web_->Navigate(SiteLinks::goodsPage()); });
  connect(menuBar_, &MenuBar::clicked, this, &btn_loginout::menuClicked);
  connect(web_, &WebView::DownloadComplete, this, [this] { bindGoods(kGoodsBindTries); });
  connect(web_, &QWebEngineView::loadStarted, this, [this] { webLoading_ = true; });
  // A reload waits for the page that was loading when it was asked for; another page asked for
  // since (the upload face's editor, a menu entry) takes that page's place, and its own load.
  connect(web_, &WebView::Navigating, this, [this] { reloadAfterLoad_ = false; });
  connect(web_, &QWebEngineView::loadFinished, this, [this] {
    webLoading_ = false;
    if (!std::exchange(reloadAfterLoad_, false)) return;
    web_->Refresh();
  });
  timer1_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, &btn_loginout::Timer1_Timer);

  // What the window shows before the start-up sequence runs: the home face, whose page is
  // already on its way.
  webLoading_ = true;
  Web_Face();
  Login_Face();
  Menu_Enabled();
  Menu_Face();
  Info_Face();
}

btn_loginout::~btn_loginout() = default;

void btn_loginout::buildQuickLinks() {
  static const char* const kWords[] = {"快速导航：", "我的仓库", "我的专辑", "文件管理", "专辑管理"};
  static const int kLefts[] = {375, 1725, 3000, 4200, 5475};
  for (int i = 0; i < 5; ++i) {
    auto* link = new MouseReportingLink(QString::fromUtf8(kWords[i]), this);
    link->setObjectName(QStringLiteral("Label3_%1").arg(i));
    link->setFont(songFont(9, i == 0));
    link->setColor(VbColor::toColor(kLinkColor));
    link->adjustSize();
    link->move(Twips::point(kLefts[i], 225));
    quickLinks_[size_t(i)] = link;
    if (i == 0) {
      link->setCursor(Qt::ArrowCursor);
      continue;
    }
    connect(link, &MouseReportingLink::MouseDown, link,
            [link] { link->setColor(VbColor::toColor(kPressedLinkColor)); });
    connect(link, &MouseReportingLink::MouseUp, link, [link] { link->setColor(VbColor::toColor(kLinkColor)); });
    connect(link, &MouseReportingLink::Click, this, [i] {
      switch (i) {
        case 1: openInBrowser(SiteLinks::storage()); break;
        case 2: openInBrowser(SiteLinks::album(Variable::CurUser.LoginName)); break;
        case 3: openInBrowser(SiteLinks::fileAdmin()); break;
        default: openInBrowser(SiteLinks::albumAdmin()); break;
      }
    });
  }
}

void btn_loginout::buildSearch() {
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("text_search"));
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(10.5);
  search_->setFont(font);
  search_->setGeometry(Twips::rect(6960, 130, 2415, 315));
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 2px; padding: 0 4px; }")
                             .arg(Palette::kBoxFace.name(), Palette::kBoxText.name(), Palette::kActiveBorder.name()));
  search_->hide();
  connect(search_, &QLineEdit::returnPressed, this, &btn_loginout::search);

  for (int i = 0; i < 2; ++i) {
    auto* picture = new MouseReportingPicture(art(i == 0 ? "button_search_0" : "button_search_1"), this);
    picture->setObjectName(QStringLiteral("button_search%1").arg(i));
    picture->setGeometry(Twips::rect(9435, 130, 315, 315));
    picture->setCursor(Qt::PointingHandCursor);
    picture->setToolTip(QStringLiteral("搜索"));
    searchButton_[size_t(i)] = picture;
  }
  searchButton_[1]->hide();
  connect(searchButton_[0], &MouseReportingPicture::MouseDown, this,
          [this] { MouseReportingPicture::pressTwin(searchButton_[0], searchButton_[1]); });
  for (MouseReportingPicture* picture : searchButton_) {
    connect(picture, &MouseReportingPicture::MouseUp, this, [this] {
      searchButton_[0]->show();
      searchButton_[1]->hide();
      search();
    });
  }

  adSearch_ = new MouseReportingLink(QStringLiteral("高级搜索"), this);
  adSearch_->setObjectName(QStringLiteral("txt_adsearch"));
  adSearch_->setFont(songFont(9));
  adSearch_->setColor(VbColor::toColor(kButtonTextColor));
  adSearch_->adjustSize();
  adSearch_->move(Twips::point(9870, 175));
  connect(adSearch_, &MouseReportingLink::MouseMove, this,
          [this] { adSearch_->setColor(VbColor::toColor(kHoverColor)); });
  connect(adSearch_, &MouseReportingLink::Click, this, [] { openInBrowser(SiteLinks::advancedSearch()); });
}

void btn_loginout::buildMemberCard() {
  headImg_ = new QLabel(this);
  headImg_->setObjectName(QStringLiteral("HeadImg"));
  headImg_->setGeometry(Twips::rect(8040, 1275, 1080, 1080));
  headImg_->setScaledContents(true);
  headImg_->setPixmap(SkinPicture::pixmapFor(this, art("HeadImg"), headImg_->size()));

  txtExp_ = label("txt_exp", QStringLiteral("未登陆"), this, Twips::rect(9300, 1290, 1500, 240), Palette::kTeal, true);
  expBar_ = new MouseReportingPicture(art("exp_bg"), this);
  expBar_->setObjectName(QStringLiteral("exp_bg"));
  expBar_->setGeometry(Twips::rect(9300, 1650, 1425, 165));
  expFill_ = new MouseReportingPicture(art("exp_fill"), expBar_);
  expFill_->setObjectName(QStringLiteral("exp_fill"));
  expFill_->setAttribute(Qt::WA_TransparentForMouseEvents);
  expFill_->setGeometry(0, 0, 0, expBar_->height());
  connect(expBar_, &MouseReportingPicture::MouseMove, this, &btn_loginout::showExperience);

  auto* onlineIcon = new MouseReportingPicture(art("online"), this);
  onlineIcon->setGeometry(Twips::rect(9300, 1995, 195, 195));
  onlineIcon->setToolTip(QStringLiteral("当前在线人数"));
  txtOnline_ = label("txt_online", QStringLiteral("0"), this, Twips::rect(9555, 1980, 1200, 225), Palette::kDarkGreen);
  txtOnline_->setToolTip(QStringLiteral("当前在线人数"));

  expPanel_ = new ExperiencePanel(this);
  expPanel_->move(Twips::point(7995, 1875));
}

// --- start-up, login, logout, closing -------------------------------------------------------

namespace {

// Calls back on every paint of the watched widget.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

btn_loginout::Start btn_loginout::Form_Load(bool minimised, bool claimInstance) {
  setWindowTitle(QStringLiteral("VELTRO 网络存储专家  v") + Variable::AppVersion);
  isLogin_ = false;
  if (uploadPanel_) uploadPanel_->hide();
  if (claimInstance) {
    instance_ = std::make_unique<SingleInstance>(Paths::programFolder());
    if (!instance_->acquire()) return Start::SecondInstance;
  }

  loginPanel_->nologintext(0)->setFocus(Qt::OtherFocusReason);
  if (minimised) {
    showMinimized();
  } else {
    show();
  }
  const StartupSettings::State state = StartupSettings::load();
  if (state.rememberPass && !state.damaged) {
    if (!loginPanel_->RememberPass()) loginPanel_->toggleRemember();
    loginPanel_->nologintext(0)->setText(state.userName);
    loginPanel_->nologintext(1)->setText(state.passwordBox);
  }
  if (state.damaged) {
    Variable::WriteLog(QStringLiteral("{btn_loginout.Form_Load()} 设置或登录信息已损坏（%1），删除后重新启动。"),
                       {state.problem});
    StartupSettings::recoverDamagedFiles();
    restartMinimised();
    return Start::Restarted;
  }
  QCoreApplication::processEvents();
  if (state.rememberPass && state.autoMode) {
    waitForHomePage();
    login();
  }
  return ended_ ? Start::Restarted : Start::Shown;
}

// The login's requests hold the interface thread, and the web engine's work on it with them:
// the automatic login lets the home page come first, loaded and on the screen, for a bounded time.
// The end of the load comes before the page's first frame does: the page is on the screen with
// the first paint of the view after a frame of the page came (its contents have a size).
void btn_loginout::waitForHomePage() {
  QDeadlineTimer limit(kHomePageWaitMs);
  bool framed = !web_->page()->contentsSize().isEmpty();
  bool painted = false;
  const QMetaObject::Connection frames = connect(web_->page(), &QWebEnginePage::contentsSizeChanged, this,
                                                 [&](const QSizeF& size) { framed = framed || !size.isEmpty(); });
  QWidget* view = web_->focusProxy();
  PaintWatch watch([&] { painted = painted || (!webLoading_ && framed); });
  if (view) view->installEventFilter(&watch);
  while ((webLoading_ || (view && !painted)) && !limit.hasExpired() && !ended_) EventWait::step();
  if (view) view->removeEventFilter(&watch);
  disconnect(frames);
}

// The engine may report only the end of a load that a newer one replaced (the goods page asked
// for while the home page still loaded), not the newer one's own: while the goods page is asked
// for and its document is not there yet, it looks again shortly, a bounded number of times.
void btn_loginout::bindGoods(int triesLeft) {
  const WindowWork working;
  // One look at the document for both questions: just as a load ends it can be out of reach
  // for a moment, and a second look could find the page whole that the first did not bind.
  const WebDocument document = web_->Document();
  if (GoodsBinding::bind(document) > 0 || triesLeft <= 1) return;
  const QString goods = SiteLinks::goodsPage();
  if (web_->page()->requestedUrl() != QUrl(goods)) return;
  // The goods page itself, read whole and with nothing to bind: nothing more will come for it.
  // A document out of reach or still being read (the end of a load it replaced can come first)
  // is looked at again.
  if (!document.isNull() && document.URL() == goods && document.complete()) return;
  QTimer::singleShot(kGoodsBindRetryMs, this, [this, triesLeft] { bindGoods(triesLeft - 1); });
}

void btn_loginout::restartMinimised() {
  // The new client must find the folder's lock free.
  instance_.reset();
  QProcess::startDetached(Paths::programPath(QStringLiteral("veltro.exe")), {QStringLiteral("--minimised")},
                          Paths::programFolder());
  endProcess();
}

// The process ends as the event loop does once the last window is closed; the closing
// sequence is left out (no logout, nothing saved).
void btn_loginout::endProcess() {
  ended_ = true;
  timer1_.stop();
  closeOtherWindows();
  close();
}

void btn_loginout::closeOtherWindows() {
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != this && other->isVisible()) other->close();
  }
}

LoginOutcome btn_loginout::login() {
  const WindowWork working;
  // Input held back while the window closes (a click, an Enter) starts nothing any more.
  if (closed_ || closePending_ || ended_) return LoginOutcome::Ended;
  LoginSequence::Input input;
  input.userName = loginPanel_->nologintext(0)->text();
  input.passwordBox = loginPanel_->nologintext(1)->text();
  input.rememberPass = loginPanel_->RememberPass();
  input.passwordKind = Variable::pMode == 1 ? PasswordKind::RememberedDigest : PasswordKind::Typed;
  LoginSequence sequence(this);
  const LoginResult result = sequence.run(input);
  // A failed sequence has logged out what it opened; an ended one left that to the closing.
  if (!result.sessionOpen) sessionOpen_ = false;
  if (result.outcome == LoginOutcome::Outdated) startUpdater();
  return result.outcome;
}

void btn_loginout::startUpdater() {
  // The updater replaces this program; nothing more is sent or saved.
  QProcess::startDetached(LoginSequence::updaterProgram(), {LoginSequence::updaterAddress()}, Paths::programFolder());
  endProcess();
}

void btn_loginout::loginAccepted() {
  sessionOpen_ = true;
  loginPanel_->nologintext(1)->clear();
  LastRefresh_.reset();
}

void btn_loginout::loggedIn() {
  timer1_.start();
  isLogin_ = true;
  Login_Face();
  Menu_Enabled();
  if (taskListRefresh_) taskListRefresh_();
}

void btn_loginout::headPicture(const QString& path) {
  if (path.isEmpty()) return;
  QPixmap picture;
  if (picture.load(path)) headImg_->setPixmap(picture);
}

// A page still loading when the login ends was asked for before it: it is reloaded once it is
// there, rather than its load being cut short and started again.
void btn_loginout::reloadWebPage() {
  if (webLoading_) {
    reloadAfterLoad_ = true;
    return;
  }
  web_->Refresh();
}

void btn_loginout::passwordEntered() {
  Variable::pMode = 0;
  loginPanel_->nologintext(1)->clear();
}

void btn_loginout::logout() {
  const WindowWork working;
  // A login sequence still on its way (head picture, version check) sends nothing more; the
  // runner stops first, so nothing it reads is reset under it.
  LoginSequence::end();
  MessionQuerer_.Abort();
  SessionEnd::logout();
  sessionOpen_ = false;
  timer1_.stop();
  isLogin_ = false;
  Login_Face();
  Menu_Enabled();
}

void btn_loginout::closeEvent(QCloseEvent* event) {
  if (WindowWork::onStack() || ServiceSession::busy()) {
    event->ignore();
    deferClose();
    return;
  }
  event->accept();
  if (closed_ || ended_) return;
  closed_ = true;
  MessionQuerer_.Abort();
  timer1_.stop();
  SessionEnd::closing(sessionOpen_);
  sessionOpen_ = false;
  isLogin_ = false;
  closeOtherWindows();
}

void btn_loginout::deferClose() {
  if (!ended_) {
    // Gone for the user at once; the login sequence ends at its next step, the run stops as
    // its stop button stops it.
    hide();
    timer1_.stop();
    LoginSequence::end();
    MessionQuerer_.Abort();
  }
  if (closePending_) return;
  closePending_ = true;
  const auto retry = [this] {
    closePending_ = false;
    // A hidden window's close does not count as the last window's; the process ends here.
    if (close()) QCoreApplication::quit();
  };
  // A request of a handler that holds no scope: asked again shortly, until it has returned.
  if (!WindowWork::onStack()) QTimer::singleShot(20, this, retry);
  else WindowWork::whenDone(this, retry);
}

void btn_loginout::restoreMainWindow() {
  showNormal();
  raise();
  activateWindow();
}

// --- faces ----------------------------------------------------------------------------------

void btn_loginout::Login_Face() {
  emit loginFaceShown();
  if (!isLogin_) {
    loginPanel_->move(Twips::point(kPanelLeft, kPanelTop));
    // The box goes back beside its label (the logged-in face moves it).
    loginPanel_->placeRememberBox(LoginPanel::kRememberLeft, LoginPanel::kRememberTop);
    txtExp_->setText(QStringLiteral("未登陆"));
    expFill_->resize(0, expFill_->height());
    accountPanel_->releaseLogout();
    accountPanel_->hide();
    loginPanel_->show();
    expPanel_->hide();
    return;
  }
  accountPanel_->setGeometry(Twips::rect(kPanelLeft, kPanelTop, 3000, kPanelHeight));
  loginPanel_->setGeometry(Twips::rect(kPanelLeft, kPanelTop, 3000, kPanelHeight));
  accountPanel_->show();
  loginPanel_->hide();
  accountPanel_->placeFace();
  loginPanel_->placeRememberBox(1680, 1090);
}

void btn_loginout::Home_Face() {
  Web_Face();
  Login_Face();
  Menu_Enabled();
  // Loading from here on, though the engine reports the load's start only later.
  webLoading_ = true;
  web_->Navigate(SiteLinks::homePage());
}

void btn_loginout::Web_Face() { WebFaces::placeHome(webBg_, web_); }

void btn_loginout::Web_Face2() { WebFaces::placeOverUpload(webBg_, web_); }

void btn_loginout::Menu_Face() { menuBar_->Menu_Face(); }

void btn_loginout::Menu_Enabled() {
  setMenuEnabled(3, false);
  setMenuEnabled(2, false);
  setMenuEnabled(4, isLogin_);
  setMenuEnabled(1, isLogin_);
}

bool btn_loginout::MenuEnabled(int index) const { return menuBar_->MenuEnabled(index); }

void btn_loginout::setMenuEnabled(int index, bool enabled) { menuBar_->setMenuEnabled(index, enabled); }

void btn_loginout::menuClicked(int index) {
  switch (index) {
    case 0:
      if (uploadPanel_) uploadPanel_->hide();
      Home_Face();
      break;
    case 1:
      if (uploadFace_) uploadFace_();
      Web_Face2();
      break;
    case 4: openInBrowser(SiteLinks::shop()); break;
    case 5: openInBrowser(SiteLinks::help()); break;
    default: break;  // entries 2 and 3 have nothing behind them
  }
}

void btn_loginout::Info_Face() { banner_->Info_Face(); }

void btn_loginout::showMsg(const QString& msg) {
  banner_->showMsg(msg);
  // Each text marks a step of a sequence that waits on the service, and its requests hold back
  // what the user did meanwhile, the window manager's close among it: take that in now, between
  // the steps, so a close ends the sequence at its next step.
  QCoreApplication::processEvents();
}

// --- the account tick -----------------------------------------------------------------------

void btn_loginout::setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

void btn_loginout::Timer1_Timer() {
  // A tick still running (a refresh waiting for its message box), or a request outstanding.
  if (ticking_ || ServiceSession::busy() || closePending_) return;
  const WindowWork working;
  ticking_ = true;
  const qint64 at = now();
  if (!LastRefresh_ || at - *LastRefresh_ >= kRefreshPeriodMs) {
    fillAccount();
    SubM::KeepAlive();
    SubM::RefreshUserInfo();
    malloc_trim(0);
    LastRefresh_ = now();
  }
  txtOnline_->setText(QString::number(Variable::uCount));
  showTransfer();
  ticking_ = false;
}

void btn_loginout::fillAccount() {
  const Variable::UserInfo& user = Variable::CurUser;
  accountPanel_->fill(user);
  txtExp_->setText(AccountLines::levelText(user.Level));
  const double need = SubM::getLevelExp(user.Level);
  const double done = need > 0 ? std::clamp(user.L_Exp / need, 0.0, 1.0) : 0.0;
  expFill_->resize(int(expBar_->width() * done), expBar_->height());
}

void btn_loginout::showTransfer() {
  if (!MessionQuerer_.UpLoading() || !transferDisplay_) return;
  transfer_.tick({MessionQuerer_.SendBytes(), MessionQuerer_.FileSize(), MessionQuerer_.FileName()}, *transferDisplay_);
}

void btn_loginout::showExperience() {
  if (!isLogin_) return;
  const Variable::UserInfo& u = Variable::CurUser;
  expPanel_->showTexts(Experience::panelTexts(u.Level, u.L_Exp, u.xExp, u.Doubleexp));
}

// --- search, hover, minimise ----------------------------------------------------------------

void btn_loginout::search() {
  openInBrowser(SiteLinks::search(search_->text()));
  search_->clear();
}

void btn_loginout::mousePressEvent(QMouseEvent* event) {
  if (strictlyInside(search_->geometry(), event->position())) {
    search_->show();
    search_->setFocus(Qt::MouseFocusReason);
  } else if (search_->text().isEmpty()) {
    search_->hide();
  }
  QWidget::mousePressEvent(event);
}

void btn_loginout::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (!strictlyInside(adSearch_->geometry(), at)) adSearch_->setColor(VbColor::toColor(kButtonTextColor));
  if (!strictlyInside(expBar_->geometry(), at)) expPanel_->hide();
  QWidget::mouseMoveEvent(event);
}

void btn_loginout::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // The window keeps its size whatever the state asks for.
  if (!isMinimized() && size() != Twips::size(kWidthTwips, kHeightTwips))
    resize(Twips::size(kWidthTwips, kHeightTwips));
  if (!isMinimized()) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // A window manager takes the main window along when a modal window of ours is minimised; the
    // modal window waits for the user, so both come back and the mini bar stays away.
    QTimer::singleShot(0, this, [this, modal = QPointer<QWidget>(modal)] {
      showNormal();
      if (modal && modal->isMinimized()) modal->showNormal();
    });
    return;
  }
  if (isLogin_ && minimisedHandler_) minimisedHandler_();
}

void btn_loginout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPicture::paint(painter, rect(), art("background"));
}

// --- hosted windows -------------------------------------------------------------------------

void btn_loginout::setUploadPanel(QWidget* panel, TransferDisplay* display, std::function<void()> uploadFace) {
  uploadPanel_ = panel;
  transferDisplay_ = display;
  uploadFace_ = std::move(uploadFace);
  if (panel && panel->parentWidget() != this) {
    panel->setParent(this);
    panel->hide();
  }
  // The panel covers the faces below it; the editor page in the web view lies over its middle,
  // and the banner and the experience panel stay on top.
  if (panel) {
    panel->raise();
    webBg_->raise();
    banner_->raise();
    if (expPanel_) expPanel_->raise();
  }
}

void btn_loginout::setMinimisedHandler(std::function<void()> handler) { minimisedHandler_ = std::move(handler); }

void btn_loginout::setTaskListRefresh(std::function<void()> refresh) { taskListRefresh_ = std::move(refresh); }
