#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class btn_loginout;
class frm_upload;

// The client's presence on the desktop beside its windows: a tray icon (the desktop's
// StatusNotifierItem host, or an XEmbed tray) showing the account's state, with a menu to show
// the window, upload a file, start or stop the queue, log out and quit; and desktop
// notifications when an upload ends or fails and when the mini bar shows a notice.
//
// Both can be turned off in veltroset.ini, section "Desktop": "TrayIcon" and "Notifications"
// ("False"; anything else or nothing is on). Without a tray on the desktop nothing changes.
class TrayPresence final : public QObject {
  Q_OBJECT

 public:
  static inline const QString kSection = QStringLiteral("Desktop");
  static inline const QString kTrayKey = QStringLiteral("TrayIcon");
  static inline const QString kNotificationsKey = QStringLiteral("Notifications");

  TrayPresence(btn_loginout& window, frm_upload& panel);
  ~TrayPresence() override;

  // Whether notifications are on; the tray's state text, as its tool tip shows it.
  bool notificationsOn() const { return notify_; }
  QString stateText() const;
  QSystemTrayIcon* icon() const { return tray_.get(); }

  // A notice the mini bar shows (unread messages, refused files).
  void barNotice(const QString& text);

 private:
  void refresh();
  void statusChanged(const QString& text);

  btn_loginout& window_;
  frm_upload& panel_;
  bool notify_ = true;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> menu_;
  QAction* upload_ = nullptr;
  QAction* start_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* logout_ = nullptr;
};
