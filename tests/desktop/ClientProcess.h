#pragma once

#include <memory>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/support/TestFolder.h"

// The real veltro.exe in a program folder of its own, installed and accepted, with a home, a
// Windows folder and a runtime folder inside it, against the dev service. Started as a user
// starts it; every client started is ended when the fixture goes.
class ClientFolder {
 public:
  ClientFolder();
  ~ClientFolder();
  ClientFolder(const ClientFolder&) = delete;
  ClientFolder& operator=(const ClientFolder&) = delete;

  const TestFolder& folder() const { return folder_; }
  QString program() const { return folder_.file(QStringLiteral("veltro.exe")); }
  QProcessEnvironment& environment() { return environment_; }

  // Starts veltro.exe with arguments (VELTRO_PAINT_STAMPS on); the process stays owned here.
  QProcess& start(const QStringList& arguments = {});
  // Reads stdout until it holds text (bounded); what was read is kept in said().
  bool waitFor(QProcess& client, const QByteArray& text, int limitMs = 30000);
  QByteArray said(const QProcess& client) const;
  // Ends a client as a window manager's close would not: at once.
  static void kill(QProcess& client);
  // Ends every client started so far, at once.
  void endAll();

 private:
  TestFolder folder_;
  QProcessEnvironment environment_;
  std::vector<std::pair<std::unique_ptr<QProcess>, QByteArray>> clients_;
};

// A D-Bus session bus of the test's own (dbus-daemon), with the desktop's stand-ins on it
// (desktop_bus.py: a StatusNotifierWatcher and a recording notification server). Both end
// with the object, or by themselves after a while.
class DesktopBus {
 public:
  DesktopBus();
  ~DesktopBus();
  DesktopBus(const DesktopBus&) = delete;
  DesktopBus& operator=(const DesktopBus&) = delete;

  bool ready() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }
  // What the stand-ins recorded: "items" or "notifications", one JSON document a line.
  QStringList recorded(const QString& what) const;
  // desktop_bus.py menu [LABEL]: the tray icon's tool tip and menu lines.
  QStringList menu(const QString& click = {}) const;
  // desktop_bus.py settle: the number of notifications recorded once the server has handled
  // every message that reached the bus before the question; -1 when it could not be asked.
  int settle() const;
  // desktop_bus.py tooltip: the tool tip as a tray host shows it on hover.
  QString tooltip() const;

 private:
  // desktop_bus.py with the arguments on the test's bus; its output lines.
  QStringList run(const QStringList& arguments) const;

  TestFolder folder_;
  QProcess daemon_;
  QProcess standIns_;
  QString address_;
};
