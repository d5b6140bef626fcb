/*
 * Ties a tray icon, its menu and the desktop notifications to the login state and the upload
 * runner. Signals from the runner and the window lead to refresh, which works out the tool tip and
 * the enabled entries afresh from the current state, so no copy of that state is kept here. Menu
 * entries act on the window and the panel. Notifications do not depend on the tray: where it is
 * off or absent, tray_ stays null and refresh returns early.
 */
#include "client/ui/TrayPresence.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "client/session/AccountLines.h"
#include "client/state/IniRW.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionGO.h"
#include "client/ui/DesktopNotifier.h"
#include "client/ui/btn_loginout.h"
#include "client/ui/frm_upload.h"
#include "platform/Paths.h"

namespace {

const QString kTitle = QStringLiteral("VELTRO网络存储专家");

// Blanks and letter case do not count: " false " turns a setting off, while "0" or "no" leaves it
// on.
bool settingOn(const QString& key) {
  IniRW ini;
  ini.AppProFileName(QStringLiteral("veltroset"), Paths::dataFolder());
  return ini.readIniS(TrayPresence::kSection, key).trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

}  // namespace

TrayPresence::TrayPresence(btn_loginout& window, frm_upload& panel) : QObject(&window), window_(window), panel_(panel) {
  notify_ = settingOn(kNotificationsKey);
  MessionGO* runner = window_.runner();
  // Connected before the early return below, so that upload notifications also work without a
  // tray.
  connect(runner, &MessionGO::StutesChange, this, &TrayPresence::statusChanged);
  connect(runner, &MessionGO::StutesChange, this, &TrayPresence::refresh);
  connect(runner, &MessionGO::RunEnded, this, &TrayPresence::refresh);
  connect(&window_, &btn_loginout::loginFaceShown, this, &TrayPresence::refresh);
  if (!settingOn(kTrayKey) || !QSystemTrayIcon::isSystemTrayAvailable()) return;

  // The tray icon does not take ownership of its context menu, so menu_ has to keep it alive.
  menu_ = std::make_unique<QMenu>();
  // Each entry runs from the event loop, not inside the menu's (or the D-Bus menu's) handler:
  // an upload or a dialog runs loops of its own for a long time.
  const auto later = [this](std::function<void()> work) { return [this, work] { QTimer::singleShot(0, this, work); }; };
  // This object is the timer's context: work still queued when it is destroyed is dropped.
  menu_->addAction(QStringLiteral("显示主窗口"), this, later([this] { window_.restoreMainWindow(); }));
  upload_ = menu_->addAction(QStringLiteral("上传文件…"), this, later([this] {
                               window_.restoreMainWindow();
                               panel_.UpLoad_Face();
                               panel_.Image1_Click();
                             }));
  menu_->addSeparator();
  start_ = menu_->addAction(QStringLiteral("开始上传"), this, later([this] { panel_.duilei_Click(3); }));
  stop_ = menu_->addAction(QStringLiteral("停止上传"), this, later([this] { panel_.duilei_Click(4); }));
  menu_->addSeparator();
  logout_ = menu_->addAction(QStringLiteral("注销"), this, later([this] { window_.logout(); }));
  menu_->addAction(QStringLiteral("退出"), this, later([this] { window_.close(); }));
  // Refreshed once more on opening, in case something changed without one of the signals above.
  connect(menu_.get(), &QMenu::aboutToShow, this, &TrayPresence::refresh);

  tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  tray_->setContextMenu(menu_.get());
  connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) window_.restoreMainWindow();
  });
  // Before show, so that the icon appears with its tool tip and the right entries enabled.
  refresh();
  tray_->show();
}

TrayPresence::~TrayPresence() = default;

QString TrayPresence::stateText() const {
  if (!window_.IsLogin()) return kTitle + QStringLiteral("：未登陆");
  const Variable::UserInfo& user = Variable::CurUser;
  QString text =
      kTitle + QStringLiteral("：") + user.LoginName + QStringLiteral("，") + AccountLines::levelText(user.Level);
  if (window_.runner()->UpLoading()) text += QStringLiteral("，正在上传 ") + window_.runner()->FileName();
  return text;
}

// Start and stop are never enabled together: logged in and idle allows start, logged in and
// uploading allows stop, logged out allows neither. The action pointers are set whenever tray_ is.
void TrayPresence::refresh() {
  if (!tray_) return;
  tray_->setToolTip(stateText());
  const bool in = window_.IsLogin();
  const bool running = window_.runner()->UpLoading();
  upload_->setEnabled(in);
  start_->setEnabled(in && !running);
  stop_->setEnabled(in && running);
  logout_->setEnabled(in);
}

// The outcome is recognised by the runner's exact wording, so a text changed there must be changed
// here too. Other status texts raise no notification.
void TrayPresence::statusChanged(const QString& text) {
  if (!notify_) return;
  // The file's own name, with its extension, as the user picked it.
  const QString file = QFileInfo(window_.runner()->CurrentTask().LocalFile()).fileName();
  // The runner's texts are not Latin-1: compared as UTF-16, never as QLatin1String bytes.
  if (text == u"文件上传成功.") {
    DesktopNotifier::notify(QStringLiteral("上传完成"), file);
  } else if (text == u"文件上传失败。" || text.startsWith(u"文件登记失败：")) {
    // Without a file name the runner's text stands alone; otherwise it follows the name on a
    // second line.
    DesktopNotifier::notify(QStringLiteral("上传失败"), file.isEmpty() ? text : file + QStringLiteral("\n") + text);
  }
}

void TrayPresence::barNotice(const QString& text) {
  if (notify_) DesktopNotifier::notify(kTitle, text);
}
